# make layering-check: fails when a source in one room of src/ includes a
# header of a room above it (see tools/layering/check.sh for the rooms).

.PHONY: layering-check

layering-check:
	@tools/layering/check_test.sh >/dev/null
	@tools/layering/check.sh src
