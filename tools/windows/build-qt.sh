#!/usr/bin/env bash
# Qt for Windows, shared: Core, Gui, Widgets, Concurrent, Test; the windows,
# offscreen and minimal platforms; JPEG, GIF and ICO; the windowsvista style.
# moc, rcc and uic are the installed Linux Qt's of the same version.
#   build-qt.sh SOURCE WORK PREFIX JOBS
set -euo pipefail
src=$1 work=$2 prefix=$3 jobs=$4
here=$(cd "$(dirname "$0")" && pwd)

# Every bundled library instead of a system one: there is no mingw build of
# any of them in Debian.
system_off=()
for f in $(grep -rhoE 'qt_feature\("system-[a-z0-9_-]+"' --include=configure.cmake "$src" |
           sed -E 's/.*"system-(.*)"/\1/' | tr - _ | sort -u); do
  system_off+=("-DFEATURE_system_$f=OFF")
done

cmake -S "$src" -B "$work" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DORVELLA_WIN_PREFIX="$prefix" \
  `# Its sources call QFileInfo::stat(), which the define renames.` \
  -DORVELLA_WIN_LARGE_FILES=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
  -DFEATURE_direct2d=OFF \
  `# Gui builds the DirectWrite 3 font database only with Direct2D, but the` \
  `# windows platform uses it whenever DirectWrite 3 is on.` \
  -DFEATURE_directwrite3=OFF \
  `# The Debian repack has no 3rdparty/wintab.` \
  -DFEATURE_tabletevent=OFF \
  "${system_off[@]}"
cmake --build "$work" -j "$jobs"
cmake --install "$work"
for f in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Concurrent.dll \
         bin/Qt6Test.dll plugins/platforms/qwindows.dll plugins/platforms/qoffscreen.dll \
         plugins/platforms/qminimal.dll plugins/styles/qwindowsvistastyle.dll \
         plugins/imageformats/qjpeg.dll plugins/imageformats/qgif.dll \
         plugins/imageformats/qico.dll; do
  [ -f "$prefix/$f" ] || { echo "build-qt: $f is missing" >&2; exit 1; }
done
