#!/usr/bin/env bash
# make package-check: installs the package on this machine, starts the
# program from its desktop entry's Exec line under Xvfb (screenshot beside
# the package), checks that the window has the entry's window class and that
# the entry's icon and the doc files are installed, then removes and purges it
# and the packages that came with it, and checks nothing is left under /usr.
# Changes the system's packages: root only, and meant for a throw-away machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-package}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
deb=$(ls "$build"/orvella_*.deb)
if [ "$(id -u)" -ne 0 ]; then
  echo "package-check installs $deb system-wide: run it as root" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' orvella 2>/dev/null | grep -q 'install ok installed'; then
  echo "orvella is already installed here; remove it first" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

files=$(mktemp)
before=$(mktemp)
trap 'rm -f "$files" "$before"' EXIT
dpkg-query -W -f='${Package}\n' | sort >"$before"
apt-get install -y -qq "$deb" >/dev/null
came=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" - | grep -vx orvella || true)
echo "Installed with it:" ${came:-nothing else}
dpkg -L orvella >"$files"
echo "Installed $(grep -c . "$files") paths:"
sed 's/^/  /' "$files"

checks=0
entry=$(grep '^/usr/share/applications/.*\.desktop$' "$files" | head -n 1)
# Without its field codes (%U), as a launcher runs it with nothing to hand on.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed 's/ *%[fFuUick]//g')
icon=$(sed -n 's/^Icon=//p' "$entry" | head -n 1)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry" | head -n 1)
if ls /usr/share/icons/hicolor/*/apps/"$icon".png /usr/share/icons/hicolor/scalable/apps/"$icon".svg >/dev/null 2>&1; then
  echo "The entry's icon $icon is in the hicolor theme, bitmaps and scalable"
else
  echo "The entry's icon $icon is not installed" >&2
  checks=1
fi
for doc in copyright changelog.gz; do
  if [ ! -f "/usr/share/doc/orvella/$doc" ]; then
    echo "/usr/share/doc/orvella/$doc is missing" >&2
    checks=1
  fi
done
echo "Starting from $entry: $exec_line"
shot="$build/installed-window.png"
runtime=$(mktemp -d)
chmod 700 "$runtime"
# shellcheck disable=SC2016
started=0
XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  cd /
  '"$exec_line"' &
  program=$!
  for _ in $(seq 50); do
    geometry=$(xwininfo -root -tree | grep -o "\"Orvella\": .* 465x280+[0-9]*+[0-9]*" | grep -o "465x280+[0-9]*+[0-9]*$" | head -n 1)
    [ -n "$geometry" ] && break
    sleep 0.2
  done
  status=1
  if [ -n "$geometry" ] && kill -0 $program 2>/dev/null; then
    sleep 1
    import -window root -crop "$geometry" +repage "$1" && status=0
    window=$(xwininfo -root -tree | grep "\"Orvella\": .* 465x280" | head -n 1 | awk "{print \$1}")
    class=$(xprop -id "$window" WM_CLASS | sed "s/.*, \"\(.*\)\"\$/\1/")
    if [ "$class" = "$2" ]; then
      echo "The window has the window class of the entry ($class)"
    else
      echo "The window class ($class) is not that of the entry ($2)" >&2
      status=1
    fi
  fi
  kill $program 2>/dev/null
  wait $program 2>/dev/null
  exit $status
' sh "$shot" "$wm_class" || started=1
rm -rf "$runtime"
if [ "$started" -eq 0 ]; then
  echo "The window started; screenshot: $shot"
else
  echo "The program did not show its window" >&2
fi

apt-get remove -y -qq orvella >/dev/null
# What the install brought along (its recommendations and their dependencies)
# goes too, so the machine is as it was.
if [ -n "$came" ]; then
  # shellcheck disable=SC2086
  apt-get purge -y -qq $came >/dev/null
  echo "Purged what came with it:" $came
fi
# With no configuration files of its own the package is gone after removal;
# purge whatever dpkg still remembers of it.
if dpkg-query -W orvella >/dev/null 2>&1; then
  apt-get purge -y -qq orvella >/dev/null
fi
left=0
while read -r path; do
  case "$path" in /usr/*) ;; *) continue ;; esac
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
  # dpkg keeps a folder that another package also owns
  if [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    echo "left behind (empty folder): $path" >&2
    left=1
  fi
done <"$files"
if dpkg-query -W orvella >/dev/null 2>&1; then
  echo "dpkg still knows orvella" >&2
  left=1
fi
[ "$left" -eq 0 ] && echo "Removed and purged: nothing of the package is left under /usr"
if ! dpkg-query -W -f='${Package}\n' | sort | cmp -s "$before" -; then
  echo "the machine's packages differ from before the check" >&2
  left=1
fi
[ "$started" -eq 0 ] && [ "$left" -eq 0 ] && [ "$checks" -eq 0 ]
