#!/usr/bin/env bash
# Cross-builds the programs of tools/windows/smoke against the Windows
# toolchain and runs them under wine, headless.
#   tools/windows/smoke.sh BUILD-FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1
prefix=${ORVELLA_WIN_PREFIX:-$("$here/toolchain.sh" --prefix)}
wine=/usr/lib/wine/wine64
triplet=x86_64-w64-mingw32

mkdir -p "$build"
cmake -S "$here/smoke" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DORVELLA_WIN_PREFIX="$prefix" > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
nice cmake --build "$build" -j "${JOBS:-$(nproc)}"

# The window's folder as an installer lays it out: the DLLs next to the exe,
# plugins in folders of their own kind.
app="$build/app"
rm -rf "$app" && mkdir -p "$app"
cp "$build/qt-smoke.exe" "$prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$app/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$($triplet-g++-posix -print-file-name=$dll)" "$app/"
done
for kind in platforms styles imageformats; do
  cp -r "$prefix/plugins/$kind" "$app/"
done

# A wine prefix of its own: nothing of the user's is touched. No mono or
# gecko: their installers would ask.
export WINEPREFIX="${WINEPREFIX:-$(cd "$build" && pwd)/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# wine hands no QT_* variable of Linux to Windows programs; WINEQT_* it
# hands on without the WINE. Without it Qt takes the windows platform,
# which has no display here and crashes.
export QT_QPA_PLATFORM=offscreen WINEQT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
if [ ! -d "$WINEPREFIX" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  "$wine" wineboot --init > /dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

status=0
run() {
  local name=$1
  shift
  local rc=0
  echo "== $name"
  # A crash starts wine's debugger, which may wait.
  timeout 120 "$wine" "$@" > "$build/$name.out" 2>&1 || rc=$?
  tr -d '\r' < "$build/$name.out"
  [ $rc -eq 0 ] || { echo "$name failed with $rc"; status=1; }
}
run curl-smoke "$build/curl-smoke.exe"
run gtest-smoke "$build/gtest-smoke.exe" --gtest_brief=1
run qt-smoke "$app/qt-smoke.exe"
[ $status -eq 0 ] && echo "Windows smoke: all passed"
exit $status
