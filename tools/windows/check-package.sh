#!/usr/bin/env bash
# The Windows package under wine, as a user meets it: the installer run
# silently, the installed window started from the install folder, a search of
# the stand-in service typed and clicked, then the silent uninstall. Fails
# unless the installer put its files, its Start-menu entry and its registry
# key where they belong and the uninstaller took every one of them away.
#   tools/windows/check-package.sh PACKAGE-FOLDER [WORK-FOLDER]
# A wine prefix of its own in WORK-FOLDER (by default PACKAGE-FOLDER/../package-check);
# the window runs on an Xvfb screen with openbox. Each wine run has a time limit.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
package=$(cd "$1" && pwd)
work=${2:-$package/../package-check}

if [ "${ORVELLA_CHECK_SCREEN:-}" != inside ]; then
  "$repo/tools/deps.sh" --only unzip wine64 xvfb xauth openbox xdotool x11-utils imagemagick python3
  mkdir -p "$work"
  # Without a screen of its own the window would show on the user's.
  exec env ORVELLA_CHECK_SCREEN=inside xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(cd "$work" && pwd)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
setup=$(ls "$package"/Orvella-*-setup.exe)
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
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Orvella.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvella'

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
zip_files=$(unzip -Z1 "$package"/Orvella-*-portable.zip | grep -v '/$' | sed 's|^Orvella/||' | LC_ALL=C sort)
[ "$zip_files" = "$(cat "$package/files/list.txt")" ] ||
  fail "the zip differs from the installer: $(diff <(echo "$zip_files") "$package/files/list.txt" | grep '^[<>]' | tr '\n' ' ')"

step "wine prefix in $WINEPREFIX"
wine_run wineboot --init > "$work/wineboot.log" 2>&1 || fail "wineboot failed"
snapshot "$work/before.txt"

step "silent install: $(basename "$setup") /S"
wine_run "$setup" /S || fail "the installer ended with $?"
snapshot "$work/installed.txt"
LC_ALL=C comm -13 "$work/before.txt" "$work/installed.txt" > "$work/put-there.txt"
expected=$( (cat "$package/files/list.txt"; echo uninstall.exe) | LC_ALL=C sort)
actual=$(cd "$install_dir" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "nothing was installed in $install_dir"
[ "$actual" = "$expected" ] ||
  fail "the install folder differs from the package: $(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | tr '\n' ' ')"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
wine_run reg query "$uninstall_key" > "$work/uninstall-key.txt" 2>&1 || fail "no registry key $uninstall_key"
tr -d '\r' < "$work/uninstall-key.txt" | grep -q 'UninstallString.*uninstall.exe' ||
  fail "the registry key has no UninstallString: $(tr -d '\r' < "$work/uninstall-key.txt")"
tr -d '\r' < "$work/uninstall-key.txt" | grep -q 'DisplayName.*Orvella' || fail "the registry key has no DisplayName"
echo "   $(grep -c '^file' "$work/put-there.txt") files and folders, $(grep -c '^reg' "$work/put-there.txt") registry entries"

step "the installed window searches the stand-in"
openbox > "$work/openbox.log" 2>&1 &
openbox_pid=$!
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
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
wine_run reg query "$uninstall_key" > /dev/null 2>&1 && fail "the registry key is still there"
# What the program and the uninstaller wrote of their own, for the record.
LC_ALL=C comm -13 "$work/installed.txt" "$work/after.txt" > "$work/written-later.txt"

if [ $failures -eq 0 ]; then
  echo "Windows package: installed, ran and uninstalled cleanly"
else
  echo "Windows package: $failures failed"
fi
[ $failures -eq 0 ]
