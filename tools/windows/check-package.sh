#!/usr/bin/env bash
# The Windows package under wine, as a user meets it: the installer's pages,
# the older version installed silently with a desktop shortcut and the folder
# on PATH, this one over it, the installed window started from the install
# folder, a search of the stand-in service typed and clicked, the installer
# and the uninstaller refusing while the window runs, then the silent
# uninstall. Fails unless the installer put its files, shortcuts, notices and
# registry values where they belong, left none of the older version's, and
# the uninstaller took every one of them away. The package managers'
# manifests are checked against the files.
#   tools/windows/check-package.sh PACKAGE-FOLDER PREVIOUS-PACKAGE-FOLDER [WORK-FOLDER]
# A wine prefix of its own in WORK-FOLDER (by default PACKAGE-FOLDER/../package-check);
# the window runs on an Xvfb screen with openbox. Each wine run has a time limit.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
package=$(cd "$1" && pwd)
previous=$(cd "$2" && pwd)
work=${3:-$package/../package-check}

if [ "${ORVELLA_CHECK_SCREEN:-}" != inside ]; then
  "$repo/tools/deps.sh" --only unzip wine64 xvfb xauth openbox xdotool x11-utils imagemagick python3 \
    python3-yaml icoutils binutils-mingw-w64-x86-64
  mkdir -p "$work"
  # Without a screen of its own the window would show on the user's.
  exec env ORVELLA_CHECK_SCREEN=inside xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(cd "$work" && pwd)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
setup=$(ls "$package"/Orvella-*-x64-setup.exe)
zip=$(ls "$package"/Orvella-*-x64-portable.zip)
old_setup=$(ls "$previous"/Orvella-*-x64-setup.exe)
version=$(basename "$setup" | sed 's/^Orvella-\(.*\)-x64-setup.exe$/\1/')
old_version=$(basename "$old_setup" | sed 's/^Orvella-\(.*\)-x64-setup.exe$/\1/')
port=${STANDIN_PORT:-8751}

# winemenubuilder is off: it would copy Start-menu entries to the Linux
# desktop, and keep a note of them in the registry, neither of it Windows'.
# Wine links the prefix's Documents, Music and Desktop to folders of $HOME:
# a home of its own keeps the user's untouched.
rm -rf "$work/wine" "$work/home"
mkdir -p "$work/home"
export HOME=$work/home WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEQT_QPA_PLATFORM QT_QPA_PLATFORM
user_dir=$WINEPREFIX/drive_c/users/$(whoami)
install_dir=$user_dir/AppData/Local/Programs/Orvella
menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
shortcut="$menu/Orvella.lnk"
console_shortcut="$menu/Orvella — командная строка.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvella'
win_install_dir="C:\\users\\$(whoami)\\AppData\\Local\\Programs\\Orvella"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "== $*"; }
# A crash starts wine's debugger, which would wait for ever.
wine_run() { timeout "${WINE_TIMEOUT:-120}" "$wine" "$@"; }
settle() { timeout 60 "$wineserver" -w || fail "wine did not settle within 60 s"; }

standin=
openbox_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$standin" ] && kill "$standin" 2>/dev/null
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT

# What the prefix holds: every file and link under drive_c, every registry
# key and value name of the user and the machine.
snapshot() {
  settle
  {
    (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 \( -type f -o -type l -o -type d \) | sed 's/^/file /')
    python3 - "$WINEPREFIX" <<'PY'
import re, sys
for hive in ("user.reg", "system.reg"):
    key = None
    for line in open(f"{sys.argv[1]}/{hive}", encoding="utf-8", errors="replace"):
        if line.startswith("["):
            key = line[1:line.index("]")]
            print(f"reg {hive}:{key}")
        elif key and (m := re.match(r'^("(?:[^"\\]|\\.)*"|@)=', line)):
            print(f"reg {hive}:{key}\\{m[1]}")
PY
  } | LC_ALL=C sort > "$1"
}

step "the portable zip holds the installer's files"
zip_files=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^Orvella/||' | LC_ALL=C sort)
[ "$zip_files" = "$(cat "$package/files/list.txt")" ] ||
  fail "the zip differs from the installer: $(diff <(echo "$zip_files") "$package/files/list.txt" | grep '^[<>]' | tr '\n' ' ')"

step "the installer's version block says $version; the winget and Scoop manifests"
python3 "$repo/tests/windows/check_resources.py" --version "$version" --installer "$setup" | sed 's/^/   /' ||
  fail "the installer's version block"
python3 "$here/manifests.py" --check "$setup" "$zip" "$package/manifests" | sed 's/^/   /' ||
  fail "the manifests"

# The notices name each component with its version and its Debian source.
check_notices() {
  local notices=$1/THIRD-PARTY-NOTICES.txt
  [ -f "$notices" ] || { fail "no THIRD-PARTY-NOTICES.txt in $1"; return; }
  for line in "Qt 6.4.2" "libcurl 7.88.1" "libunistring 1.0" "TagLib 1.13" "GCC run time: libstdc++ and libgcc 12.2.0" \
              "mingw-w64 run time and winpthreads 10.0.0" "GCC RUNTIME LIBRARY EXCEPTION" \
              "GNU LESSER GENERAL PUBLIC LICENSE" "snapshot.debian.org/package/qt6-base/"; do
    grep -q "$line" "$notices" || fail "THIRD-PARTY-NOTICES.txt lacks «$line»"
  done
}

step "wine prefix in $WINEPREFIX"
wine_run wineboot --init > "$work/wineboot.log" 2>&1 || fail "wineboot failed"
snapshot "$work/before.txt"
# wine links the user's Desktop to a folder of $HOME.
desktop_shortcut="$(readlink -f "$user_dir/Desktop")/Orvella.lnk"

step "the installer's pages: licence, options, then Cancel, which asks first"
openbox > "$work/openbox.log" 2>&1 &
openbox_pid=$!
shot() { import -window root "$work/$1.png"; echo "   screenshot $1.png"; }
installer_window() {
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep . && return 0
    sleep 0.2
  done
  return 1
}
timeout 120 "$wine" "$setup" > "$work/setup-pages.log" 2>&1 &
pages=$!
if page=$(installer_window 'Orvella'); then
  sleep 2
  shot installer-1-licence
  xdotool windowactivate --sync "$page" 2>/dev/null || true
  xdotool key --window "$page" Return
  sleep 1
  shot installer-2-options
  xdotool key --window "$page" Escape
  sleep 1
  shot installer-3-cancel
  xdotool key Return
  for _ in $(seq 50); do kill -0 $pages 2>/dev/null || break; sleep 0.2; done
  kill -0 $pages 2>/dev/null && fail "the installer did not stop after Cancel and Yes"
else
  fail "no installer window within 30 s"
fi
"$wineserver" -k 2>/dev/null || true
wait $pages 2>/dev/null || true
[ ! -e "$install_dir" ] || fail "the cancelled installer left $install_dir"

step "silent install of the older version: $(basename "$old_setup") /S /DESKTOP /ADDTOPATH"
wine_run "$old_setup" /S /DESKTOP /ADDTOPATH || fail "the older installer ended with $?"
settle
[ -f "$install_dir/obsolete/only-in-$old_version.txt" ] || fail "the older version's own file is not there"
[ -f "$desktop_shortcut" ] || fail "no desktop shortcut at $desktop_shortcut"

step "silent install over it: $(basename "$setup") /S"
wine_run "$setup" /S || fail "the installer ended with $?"
snapshot "$work/installed.txt"
LC_ALL=C comm -13 "$work/before.txt" "$work/installed.txt" > "$work/put-there.txt"
expected=$( (cat "$package/files/list.txt"; echo uninstall.exe) | LC_ALL=C sort)
actual=$(cd "$install_dir" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "nothing was installed in $install_dir"
[ "$actual" = "$expected" ] ||
  fail "the install folder differs from the package: $(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | tr '\n' ' ')"
[ ! -e "$install_dir/obsolete" ] || fail "the older version's folder obsolete is still there"
check_notices "$install_dir"
for link in "$shortcut" "$console_shortcut" "$desktop_shortcut"; do
  if [ -f "$link" ]; then
    python3 "$here/lnk.py" "$link" > "$work/$(basename "$link" .lnk).txt"
    grep -qxF "workdir=$win_install_dir" "$work/$(basename "$link" .lnk).txt" ||
      fail "$(basename "$link") does not start in the install folder: $(tr '\n' ' ' < "$work/$(basename "$link" .lnk).txt")"
  else
    fail "no shortcut at $link"
  fi
done
grep -qi 'target=.*\\orvella\.exe$' "$work/Orvella.txt" || fail "the Start-menu entry does not start orvella.exe"
grep -qi 'target=.*\\cmd\.exe$' "$work/Orvella — командная строка.txt" ||
  fail "the console entry does not start cmd.exe"
wine_run reg query "$uninstall_key" > "$work/uninstall-key.txt" 2>&1 || fail "no registry key $uninstall_key"
tr -d '\r' < "$work/uninstall-key.txt" | sed 's/^/   /'
value() { tr -d '\r' < "$work/uninstall-key.txt" | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
today=$(date +%Y%m%d)
for want in "DisplayName=Orvella" "DisplayVersion=$version" "Publisher=Orvella developers" \
            "DisplayIcon=$win_install_dir\\orvella.exe,0" "InstallLocation=$win_install_dir" \
            "UninstallString=\"$win_install_dir\\uninstall.exe\"" \
            "QuietUninstallString=\"$win_install_dir\\uninstall.exe\" /S" \
            "NoModify=0x1" "NoRepair=0x1" "URLInfoAbout=http://orvella.example.org"; do
  name=${want%%=*}
  [ "$(value "$name")" = "${want#*=}" ] || fail "$name is «$(value "$name")», want «${want#*=}»"
done
# A day's change between the install and this line would be the only excuse.
[[ "$(value InstallDate)" =~ ^$today$|^$(date -d yesterday +%Y%m%d)$ ]] || fail "InstallDate is «$(value InstallDate)»"
[ "$(( $(value EstimatedSize) ))" -gt 10000 ] || fail "EstimatedSize is «$(value EstimatedSize)»"
wine_run reg query 'HKCU\Environment' /v Path > "$work/path.txt" 2>&1 || true
tr -d '\r' < "$work/path.txt" | grep -qiF "$win_install_dir" ||
  fail "the install folder is not on the user's PATH: $(tr -d '\r' < "$work/path.txt")"
echo "   $(grep -c '^file' "$work/put-there.txt") files and folders, $(grep -c '^reg' "$work/put-there.txt") registry entries"

step "the installed window searches the stand-in"
python3 "$repo/tools/standin/standin.py" --port "$port" > "$work/standin.log" 2>&1 &
standin=$!
for _ in $(seq 100); do grep -q '^stand-in service on' "$work/standin.log" && break; sleep 0.1; done
grep -q '^stand-in service on' "$work/standin.log" || fail "the stand-in did not start: $(cat "$work/standin.log")"
export ORVELLA_WORK=$work ORVELLA_INSTALL_DIR=$install_dir ORVELLA_STANDIN="http://127.0.0.1:$port"
if ! "$here/drive-window.sh"; then
  fail "the window run failed (see $work)"
  # What still runs would hold its files against the uninstaller.
  "$wineserver" -k 2>/dev/null || true
fi

step "a running window keeps the installer and the uninstaller from its files"
timeout 120 "$wine" "$install_dir/orvella.exe" > "$work/window-again.log" 2>&1 &
again=$!
if main=$(installer_window '^Orvella$'); then
  rc=0
  wine_run "$setup" /S || rc=$?
  [ $rc -eq 2 ] || fail "the installer over a running window ended with $rc, want 2"
  rc=0
  # In place (_?=): otherwise it runs on from a copy, and its status is lost.
  wine_run "$install_dir/uninstall.exe" /S "_?=$win_install_dir" || rc=$?
  [ $rc -eq 2 ] || fail "the uninstaller beside a running window ended with $rc, want 2"
  actual=$(cd "$install_dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "files changed while the window ran"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+F4
  for _ in $(seq 50); do kill -0 $again 2>/dev/null || break; sleep 0.2; done
  kill -0 $again 2>/dev/null && fail "the window did not close"
else
  fail "the window did not start again"
fi
wait $again 2>/dev/null || true
settle

step "silent uninstall"
wine_run "$install_dir/uninstall.exe" /S || fail "the uninstaller ended with $?"
# It runs on from a copy in the temporary folder.
snapshot "$work/after.txt"
LC_ALL=C comm -12 "$work/put-there.txt" "$work/after.txt" > "$work/left.txt"
if [ -s "$work/left.txt" ]; then
  fail "the uninstaller left what the installer put there:"
  sed 's/^/     /' "$work/left.txt"
fi
[ ! -e "$install_dir" ] || fail "the install folder is still there"
for link in "$shortcut" "$console_shortcut" "$desktop_shortcut"; do
  [ ! -e "$link" ] || fail "$link is still there"
done
if ! grep -q "^file ./users/[^/]*/AppData/Local/Programs$" "$work/before.txt"; then
  [ ! -e "$user_dir/AppData/Local/Programs" ] || fail "the folder Programs it made is still there"
fi
wine_run reg query 'HKCU\Environment' /v Path > "$work/path-after.txt" 2>&1 || true
tr -d '\r' < "$work/path-after.txt" | grep -qiF "$win_install_dir" && fail "the install folder is still on PATH"
wine_run reg query "$uninstall_key" > /dev/null 2>&1 && fail "the registry key is still there"
# What the program and the uninstaller wrote of their own, for the record.
LC_ALL=C comm -13 "$work/installed.txt" "$work/after.txt" > "$work/written-later.txt"

if [ $failures -eq 0 ]; then
  echo "Windows package: installed, ran and uninstalled cleanly"
else
  echo "Windows package: $failures failed"
fi
[ $failures -eq 0 ]
