#!/usr/bin/env bash
# TagLib for Windows, static, without zlib (which only compressed ID3v2
# frames would need; the prefix has none).
#   build-taglib.sh SOURCE WORK PREFIX JOBS
set -euo pipefail
src=$1 work=$2 prefix=$3 jobs=$4
here=$(cd "$(dirname "$0")" && pwd)

# Debian's patch takes utf8-cpp from libutfcpp-dev rather than the bundled
# copy, as Debian's own build does; it is headers only.
cmake -S "$src" -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DORVELLA_WIN_PREFIX="$prefix" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-I/usr/include/utf8cpp" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_BINDINGS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DWITH_ZLIB=OFF
cmake --build "$work" -j "$jobs"
cmake --install "$work"
