#!/usr/bin/env bash
# The Windows toolchain: mingw-w64, wine, NSIS, and Windows builds of libcurl,
# libunistring, TagLib, Qt and GoogleTest made from Debian's own source packages.
#   tools/windows/toolchain.sh            builds what is missing, prints the prefix
#   tools/windows/toolchain.sh --prefix   only prints the prefix of a finished build
# The builds are kept in $ORVELLA_WIN_CACHE (by default
# ${XDG_CACHE_HOME:-$HOME/.cache}/orvella/windows), one folder per key: the
# source versions, the compiler's and a hash of these scripts.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
jobs=${JOBS:-$(nproc)}
cache=${ORVELLA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvella/windows}

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 nsis
  dpkg-dev autoconf automake libtool make patch xz-utils perl pkg-config
  cmake ninja-build
  # The versions to build and the host tools of Qt.
  libcurl4-openssl-dev libunistring-dev qt6-base-dev qt6-base-dev-tools
  googletest libgtest-dev
  libtag1-dev libutfcpp-dev
)

if [ "${1:-}" != "--prefix" ]; then
  "$repo/tools/deps.sh" --only "${packages[@]}"
fi

version() { dpkg-query -W -f="\${$1}" "$2"; }
curl_v=$(version source:Version libcurl4-openssl-dev)
unistring_v=$(version source:Version libunistring-dev)
taglib_v=$(version source:Version libtag1-dev)
qt_v=$(version source:Version qt6-base-dev)
gtest_v=$(version Version googletest)
gcc_v=$(version Version g++-mingw-w64-x86-64-posix)
crt_v=$(version Version mingw-w64-x86-64-dev)
scripts_v=$(cd "$here" && cat debian-src-list.py fetch-sources.sh toolchain.sh \
              build-*.sh mingw-toolchain.cmake | sha256sum | cut -c1-12)
key=$(echo "curl-$curl_v.unistring-$unistring_v.taglib-$taglib_v.qt-$qt_v.gtest-$gtest_v.gcc-$gcc_v.crt-$crt_v.scripts-$scripts_v" |
      tr ':/' '__')
dest="$cache/$key"
prefix="$dest/prefix"
stamp="$dest/complete"

if [ "${1:-}" = "--prefix" ]; then
  [ -f "$stamp" ] || { echo "no finished Windows toolchain at $dest; run make windows-toolchain" >&2; exit 1; }
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9> "$cache/$key.lock"
if ! flock -n 9; then
  echo "Waiting for another build of $key ..."
  flock 9
fi

if [ -f "$stamp" ]; then
  echo "Reused the cache: $dest (built $(cat "$stamp"))"
  echo "Windows prefix: $prefix"
  exit 0
fi

start=$(date +%s)
work="$cache/$key.work"
mkdir -p "$dest" "$work"
# The stamp is written last: until then this folder is not a cache, and a
# new run goes on from the last finished step.
rm -f "$stamp"
{
  echo "curl $curl_v"
  echo "libunistring $unistring_v"
  echo "taglib $taglib_v"
  echo "qt6-base $qt_v"
  echo "googletest $gtest_v"
  echo "g++-mingw-w64-x86-64-posix $gcc_v"
  echo "mingw-w64-x86-64-dev $crt_v"
  echo "scripts $scripts_v"
} > "$dest/versions.txt"

step() {
  local name=$1
  shift
  if [ -f "$work/$name.done" ]; then
    echo "  $name: done in an earlier run"
    return
  fi
  local t0=$(date +%s)
  if ! nice -n 10 "$@" > "$work/$name.log" 2>&1; then
    echo "  $name: failed; the end of $work/$name.log:"
    tail -n 40 "$work/$name.log"
    return 1
  fi
  echo "  $name: $(($(date +%s) - t0)) s"
  touch "$work/$name.done"
}

src="$work/src"
echo "Building the Windows toolchain in $dest ($jobs jobs)"
step sources bash -c '
  rm -rf "$1" && mkdir -p "$1" &&
  "$2/fetch-sources.sh" "$1" libcurl4-openssl-dev libunistring-dev libtag1-dev qt6-base-dev' \
  _ "$src" "$here"
grep -E '^source |^apt state' "$work/sources.log" | sed 's/^/    /'
# The five builds are independent; the small ones spend most of their time
# in one-threaded configure scripts, so they run beside Qt's.
pids=()
step qt "$here/build-qt.sh" "$src/qt6-base-${qt_v%-*}" "$work/qt" "$prefix" "$jobs" & pids+=($!)
step curl "$here/build-curl.sh" "$src/curl-${curl_v%-*}" "$work/curl" "$prefix" "$jobs" & pids+=($!)
step libunistring "$here/build-unistring.sh" "$src/libunistring-${unistring_v%-*}" \
  "$work/unistring" "$prefix" "$jobs" & pids+=($!)
step taglib "$here/build-taglib.sh" "$src/taglib-${taglib_v%-*}" "$work/taglib" "$prefix" \
  "$jobs" & pids+=($!)
step googletest "$here/build-gtest.sh" /usr/src/googletest "$work/gtest" "$prefix" "$jobs" & pids+=($!)
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
[ $failed -eq 0 ] || exit 1

# The source packages stay with the build: Qt's licence asks for them.
mkdir -p "$dest/sources"
cp "$src"/*.dsc "$src"/*.tar.* "$dest/sources/"
rm -rf "$work"
date -u +%Y-%m-%dT%H:%M:%SZ > "$stamp"
echo "Built in $(($(date +%s) - start)) s; $(du -sh "$dest" | cut -f1) in $dest"
echo "Windows prefix: $prefix"
