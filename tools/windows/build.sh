#!/usr/bin/env bash
# Cross-builds Orvella for Windows against the toolchain's prefix.
#   tools/windows/build.sh BUILD-FOLDER [TARGET...]
# STANDIN_PORT (8751 unless set) names the stand-in's port the programs are
# built for, as `make build STANDIN_PORT=N` does for Linux.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
shift
prefix=${ORVELLA_WIN_PREFIX:-$("$here/toolchain.sh" --prefix)}
url=http://127.0.0.1:${STANDIN_PORT:-8751}

mkdir -p "$build"
# ORVELLA_WIN_CMAKE_ARGS: more settings, as for the older version the package
# check upgrades from. Configured anew whenever any differs from the last run's.
extra=(${ORVELLA_WIN_CMAKE_ARGS:-})
settings="$prefix $url ${extra[*]}"
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.settings" 2>/dev/null)" != "$settings" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
    -DORVELLA_WIN_PREFIX="$prefix" -DORVELLA_WERROR=ON \
    -DORVELLA_SERVICE_URL="$url" "${extra[@]}" > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  echo "$settings" > "$build/.settings"
fi
nice cmake --build "$build" -j "${JOBS:-$(nproc)}" ${1:+--target "$@"}
