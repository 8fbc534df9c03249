# make fuzz: each libFuzzer target for FUZZ_SECONDS (60 by default) from its
# committed seed corpus; clang-14 is installed when missing.
FUZZ_SECONDS ?= 60
.PHONY: fuzz

fuzz:
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) fuzz/run.sh
