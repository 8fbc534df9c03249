# make fresh-check: the Quick start's `make test` (and `make run`'s start)
# in a freshly bootstrapped minimal Debian 12 root; see tools/fresh/check.sh.
.PHONY: fresh-check

fresh-check:
	@tools/fresh/check.sh
