#!/usr/bin/env bash
# make package: a release build in a directory of its own with Debian's
# hardening flags, its installed layout checked, the Debian package made from
# it by CPack, and lintian's verdict on that package (any error or warning
# fails).
# Usage: build-deb.sh [BUILD_DIR] [JOBS] [extra cmake -D options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-package}
jobs=${2:-$(nproc)}
shift $(( $# > 2 ? 2 : $# ))
case "$build" in /*) ;; *) build="$here/$build" ;; esac

# The distribution's flags: fortify, stack protector, relro and bindnow; PIE is
# the compiler's default here. The build type adds only NDEBUG, so the
# optimisation level is Debian's too.
cd "$here"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLA_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_STRIP="$here/packaging/strip.sh" "$@" >/dev/null
cmake --build "$build" -j "$jobs"

stage="$build/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net "$stage/usr" >/dev/null || appstreamcli validate-tree --no-net "$stage/usr"

rm -f "$build"/orvella_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvella_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Recommends
# dpkg-shlibdeps finds the libraries; the tags of downloaded tracks need TagLib's.
if ! dpkg-deb --field "$deb" Depends | grep -q 'libtag1v5'; then
  echo "the package does not depend on TagLib (libtag1v5-vanilla), which the tags of downloaded tracks need" >&2
  exit 1
fi
echo "Built $deb"

# Tags of the levels that may stay, and why, are listed in the README.
echo "lintian --pedantic $deb:"
if ! lintian --pedantic --display-info --fail-on error,warning "$deb"; then
  echo "lintian found errors or warnings in $deb" >&2
  exit 1
fi
echo "lintian: no errors, no warnings"
