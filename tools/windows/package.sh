#!/usr/bin/env bash
# Makes the Windows package of a cross build: the installer (NSIS) and the
# portable zip, each holding the one folder an installed Orvella is:
# the two programs, the DLLs they load and no others, Qt's windows platform
# and vista style, and Qt's Russian translation.
#   tools/windows/package.sh BUILD-FOLDER PACKAGE-FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
prefix=${ORVELLA_WIN_PREFIX:-$("$here/toolchain.sh" --prefix)}
triplet=x86_64-w64-mingw32
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
# What the build was configured with: its version (ORVELLA_VERSION) and the
# contact page the About window shows.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cached CMAKE_PROJECT_VERSION)
url=$(cached ORVELLA_CONTACT_PAGE)
publisher="Orvella developers"
[ -n "$version" ] && [ -n "$url" ] || { echo "package.sh: no version or contact page in $build/CMakeCache.txt" >&2; exit 1; }
"$repo/tools/deps.sh" --only nsis zip qt6-translations-l10n wine64

stage=$out/Orvella
rm -rf "$stage" "$out/files"
mkdir -p "$stage" "$out/files"

find_one() { # NAME: the one file of the build by that name
  local found
  found=$(find "$build" -name "$1" -not -path '*/CMakeFiles/*' | head -n 2)
  [ "$(echo "$found" | grep -c .)" = 1 ] || { echo "not one $1 in $build: $found" >&2; exit 1; }
  echo "$found"
}
cp "$(find_one orvella.exe)" "$(find_one orvella-cli.exe)" "$stage/"
# Nothing is packed whose icon, version block or manifest is not as designed.
"$repo/tools/deps.sh" --only icoutils binutils-mingw-w64-x86-64
python3 "$repo/tests/windows/check_resources.py" --version "$version" "$stage/orvella-cli.exe" "$stage/orvella.exe"

mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# A build that could run its picture decoder keeps the pictures as raw
# pixels; a cross build keeps the JPEGs, which only Qt's plugin reads.
if [ -z "$(find "$build" -name 'plast.rgb32' -not -name '*.jpg' | head -n 1)" ]; then
  mkdir -p "$stage/imageformats"
  cp "$prefix/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
fi
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
# Qt would otherwise take the folder above the DLLs for its prefix and look
# for plugins and translations outside the program's own folder.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' > "$stage/qt.conf"
sed 's/$/\r/' "$repo/LICENSE" > "$stage/LICENSE.txt"
# Each component's version, licence and corresponding source.
python3 "$here/notices.py" "$(dirname "$prefix")" "$stage/THIRD-PARTY-NOTICES.txt"
# An older package for the upgrade check may carry a file this one has not.
for extra in ${ORVELLA_PACKAGE_EXTRA:-}; do
  mkdir -p "$stage/$(dirname "$extra")"
  echo "a file only version $version has" > "$stage/$extra"
done

# The DLLs the programs and plugins name, and those they name in turn, from
# Qt's prefix and the mingw run time. What is in neither must be Windows'
# own (wine's list of them stands in for Windows').
runtime_dirs=("$prefix/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  runtime_dirs+=("$(dirname "$($triplet-g++-posix -print-file-name=$dll)")")
done
declare -A seen=()
queue=("$stage"/*.exe "$stage"/*/*.dll)
: > "$out/files/system-dlls.txt"
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for name in $($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr -d '\r'); do
    key=${name,,}
    [ -z "${seen[$key]:-}" ] || continue
    seen[$key]=1
    from=
    for dir in "${runtime_dirs[@]}"; do
      [ -f "$dir/$name" ] && { from=$dir/$name; break; }
    done
    if [ -n "$from" ]; then
      cp "$from" "$stage/"
      queue+=("$stage/$name")
    elif [ -f "$wine_dlls/$key" ] || [[ $key == api-ms-win-* ]]; then
      echo "$name" >> "$out/files/system-dlls.txt"
    else
      echo "$(basename "$file") needs $name, which is neither built nor Windows'" >&2
      exit 1
    fi
  done
done
sort -o "$out/files/system-dlls.txt" "$out/files/system-dlls.txt"
# The debugging information stays in the build.
find "$stage" -name '*.exe' -o -name '*.dll' | xargs $triplet-strip --strip-debug

# What the installer writes and the uninstaller removes, file by file.
(
  cd "$stage"
  find . -type f | sed 's|^\./||' | LC_ALL=C sort > "$out/files/list.txt"
  find . -type d | sed 's|^\./\?||' | LC_ALL=C sort | while read -r dir; do
    echo "SetOutPath \"\$INSTDIR${dir:+\\${dir//\//\\}}\""
    find "./$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
      echo "File \"$stage/${f#./}\""
    done
  done > "$out/files/install.nsh"
  {
    sed 's|/|\\|g; s|^\(.*\)$|Delete "$INSTDIR\\\1"|' "$out/files/list.txt"
    find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r |
      sed 's|/|\\|g; s|^\(.*\)$|RMDir "$INSTDIR\\\1"|'
  } > "$out/files/uninstall.nsh"
)

# winget expects the architecture in the installer's name.
rm -f "$out"/Orvella-*-setup.exe "$out"/Orvella-*-portable.zip
setup=$out/Orvella-$version-x64-setup.exe
zip=$out/Orvella-$version-x64-portable.zip
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$out/files" \
  -DICON="$repo/resources/windows/orvella.ico" -DOUTFILE="$setup" \
  -DPUBLISHER="$publisher" -DURL="$url" -DLICENSE="$stage/LICENSE.txt" \
  -DSIZE_KB="$(du -sk "$stage" | cut -f1)" "$here/orvella.nsi"
(cd "$out" && zip -qr -X "$zip" Orvella)
python3 "$here/manifests.py" --version "$version" --publisher "$publisher" --url "$url" \
  "$setup" "$zip" "$out/manifests"
echo "Windows package in $out:"
ls -l "$setup" "$zip" | awk '{print "  " $5 "  " $NF}'
echo "  $(wc -l < "$out/files/list.txt") files; Windows' own DLLs it needs: $(tr '\n' ' ' < "$out/files/system-dlls.txt")"
