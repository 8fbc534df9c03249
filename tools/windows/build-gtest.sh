#!/usr/bin/env bash
# GoogleTest for Windows, static, from the installed /usr/src/googletest.
#   build-gtest.sh SOURCE WORK PREFIX JOBS
set -euo pipefail
src=$1 work=$2 prefix=$3 jobs=$4
here=$(cd "$(dirname "$0")" && pwd)

# Win32 threads on both sides: a library built with GTEST_HAS_PTHREAD and
# tests compiled without it would disagree on gtest's Mutex.
cmake -S "$src" -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DORVELLA_WIN_PREFIX="$prefix" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -Dgtest_disable_pthreads=ON
cmake --build "$work" -j "$jobs"
cmake --install "$work"
