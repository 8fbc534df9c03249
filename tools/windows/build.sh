#!/usr/bin/env bash
# Cross-builds Orvella for Windows against the toolchain's prefix.
#   tools/windows/build.sh BUILD-FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
prefix=${ORVELLA_WIN_PREFIX:-$("$here/toolchain.sh" --prefix)}

mkdir -p "$build"
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.prefix" 2>/dev/null)" != "$prefix" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
    -DORVELLA_WIN_PREFIX="$prefix" -DORVELLA_WERROR=ON \
    -DORVELLA_SERVICE_URL=http://127.0.0.1:8751 > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  echo "$prefix" > "$build/.prefix"
fi
nice cmake --build "$build" -j "${JOBS:-$(nproc)}"
