#!/usr/bin/env bash
# Cross-builds Orvella for Windows against the toolchain's prefix.
#   tools/windows/build.sh BUILD-FOLDER
# STANDIN_PORT (8751 unless set) names the stand-in's port the programs are
# built for, as `make build STANDIN_PORT=N` does for Linux.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
prefix=${ORVELLA_WIN_PREFIX:-$("$here/toolchain.sh" --prefix)}
url=http://127.0.0.1:${STANDIN_PORT:-8751}

mkdir -p "$build"
# Configured anew whenever the prefix or the address differs from the last run's.
settings="$prefix $url"
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.settings" 2>/dev/null)" != "$settings" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
    -DORVELLA_WIN_PREFIX="$prefix" -DORVELLA_WERROR=ON \
    -DORVELLA_SERVICE_URL="$url" > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  echo "$settings" > "$build/.settings"
fi
nice cmake --build "$build" -j "${JOBS:-$(nproc)}"
