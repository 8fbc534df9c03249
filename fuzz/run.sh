#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz, clang-14) and runs each for
# FUZZ_SECONDS (60 by default) from its seed corpus in fuzz/corpus/<target>.
# What a run adds to the corpus stays in build-fuzz/corpus; a crash leaves
# its input in build-fuzz/crashes and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${BUILD_FUZZ:-build-fuzz}
jobs=${JOBS:-$(nproc)}
targets=(header_result_code header_value attribute_value replace_every playlist_store address
         reply_head proposed_file_name)

tools/deps.sh --only clang-14 libclang-rt-14-dev

# The libraries get coverage and AddressSanitizer too; the fuzzers add libFuzzer.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DORVELLA_FUZZ=ON -DORVELLA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

mkdir -p "$build/crashes"
summary="$build/fuzz-summary.txt"
: > "$summary"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz-$t.log"
  echo "fuzz $t: ${seconds} s"
  if ! "$build/fuzz/fuzz_$t" "$build/corpus/$t" "fuzz/corpus/$t" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 >"$log" 2>&1; then
    status=1
    echo "fuzz $t: FOUND A CRASH, see $log and $build/crashes/"
    tail -n 30 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  corpus=$(find "$build/corpus/$t" "fuzz/corpus/$t" -type f | wc -l)
  printf '%-20s %10s runs in %3s s, corpus %5s inputs, peak %s MB\n' \
    "$t" "${runs:-?}" "$seconds" "$corpus" "${took:-?}" | tee -a "$summary"
done
exit $status
