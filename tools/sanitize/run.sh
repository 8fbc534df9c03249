#!/usr/bin/env bash
# Builds and runs one sanitizer configuration: asan (address and undefined
# behaviour, the whole suite, leaks included) or tsan (the threaded tests).
set -euo pipefail
cd "$(dirname "$0")/../.."
kind=${1:?asan or tsan}
jobs=${JOBS:-$(nproc)}
here=$PWD/tools/sanitize

case "$kind" in
  asan)
    build=${BUILD_ASAN:-build-asan}
    sanitize="address;undefined"
    targets=(all)
    ;;
  tsan)
    build=${BUILD_TSAN:-build-tsan}
    sanitize="thread"
    # The tests whose code runs on more than one thread.
    targets=(net_tests download_tests app_tests faults_tests)
    ;;
  *) echo "usage: $0 asan|tsan" >&2; exit 2 ;;
esac

start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVELLA_SANITIZE="$sanitize" -DORVELLA_WERROR="${ORVELLA_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
built=$(date +%s)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# die_after_fork=0: the real shell test starts xdg-open through QProcess, whose
# child runs before its exec in a process that has threads.
export TSAN_OPTIONS="suppressions=$here/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0:die_after_fork=0"

cd "$build"
status=0
if [ "$kind" = tsan ]; then
  # The four executables, side by side, each running all of its tests.
  pids=()
  for t in "${targets[@]}"; do
    exe=$(find tests -name "$t" -type f -perm -u+x | head -n 1)
    timeout 1200 "$exe" >"tsan-$t.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
      echo "tsan ${targets[$i]}: passed"
    else
      status=1
      echo "tsan ${targets[$i]}: FAILED, see $build/tsan-${targets[$i]}.log"
      grep -E '^(SUMMARY|\[  FAILED)' "tsan-${targets[$i]}.log" | head -n 20 || true
    fi
  done
else
  ctest --output-on-failure -j "$jobs" || status=$?
fi
done_at=$(date +%s)
echo "sanitize $kind: build $((built - start)) s, tests $((done_at - built)) s, status $status"
exit $status
