#!/usr/bin/env bash
# make package: a release build in a directory of its own, its installed
# layout checked, and the Debian package made from it by CPack.
# Usage: build-deb.sh [BUILD_DIR] [JOBS] [extra cmake -D options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-package}
jobs=${2:-$(nproc)}
shift $(( $# > 2 ? 2 : $# ))
case "$build" in /*) ;; *) build="$here/$build" ;; esac

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build "$build" -j "$jobs"

stage="$build/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
desktop-file-validate "$stage/usr/share/applications/orvella.desktop"
appstreamcli validate-tree --no-net "$stage/usr" >/dev/null || appstreamcli validate-tree --no-net "$stage/usr"

rm -f "$build"/orvella_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvella_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Recommends
echo "Built $deb"
