# Benchmarks against curl, wget and a bare Qt window; bench/RESULTS.md holds
# the table and tells how to read it.
BENCH_BUILD ?= build-bench

.PHONY: bench bench-smoke

bench:
	@bench/run.sh --build $(BENCH_BUILD)

# Small sizes, a minute or two; prints the table and judges no time.
bench-smoke:
	@bench/run.sh --build $(BENCH_BUILD) --quick
