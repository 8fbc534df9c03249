#!/usr/bin/env bash
# make bench / make bench-smoke: installs what the benchmarks need, builds
# the drivers (Release) and runs bench/bench.py, which writes the table.
#   bench/run.sh [--build DIR] [--quick] [--cases large,tags,many,playlist,batch,real,search,startup] [--output FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

tools/deps.sh
bench/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_TESTS=OFF \
  -DORVELLA_WERROR="${ORVELLA_WERROR:-OFF}" >/dev/null
cmake --build "$build" --target bench_drivers
exec python3 bench/bench.py --build "$build" "${args[@]}"
