#!/usr/bin/env bash
# Drives the installed orvella.exe under wine as a user would, on the X
# screen of check-package.sh: types a diary's address, clicks Search, steps
# to the next track, clicks Save and accepts the save dialog (wine's own) with
# the name the program proposes. Passes when the stand-in served the search
# and the file came out under its Cyrillic name, byte for byte. Screenshots
# of each step go to $ORVELLA_WORK/window-*.png.
# Set by check-package.sh: ORVELLA_WORK, ORVELLA_INSTALL_DIR, ORVELLA_STANDIN,
# WINEPREFIX, HOME and DISPLAY.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$ORVELLA_WORK
wine=/usr/lib/wine/wine64
tracks=$repo/tools/standin/tracks
# The second track of the demo diary, as the window shows it and saves it.
want_title="Песня о ветре"
want_bytes=$tracks/02.mp3

fail() { echo "FAIL: $*"; exit 1; }
shot() { import -window root "$work/window-$1.png"; echo "   screenshot window-$1.png"; }
# The main window within SECONDS: titled "... Orvella", of the designed
# client size (wine makes the X window of the client area; openbox frames it).
find_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 5))); do
    for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
      xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 465x280' &&
        { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# A click at a point of the window's client area (the layout's coordinates).
click() {
  main=$(find_window 'Orvella$' 10) || fail "the window is gone"
  xdotool mousemove --window "$main" "$1" "$2" sleep 0.2 click 1
  sleep 0.5
}
wait_for_log() {
  for _ in $(seq $(($2 * 5))); do
    grep -q "$1" "$work/standin.log" && return 0
    sleep 0.2
  done
  return 1
}

timeout 300 "$wine" "$ORVELLA_INSTALL_DIR/orvella.exe" > "$work/window.log" 2>&1 &
program=$!
main=$(find_window '^Orvella$' 60) || fail "no window titled Orvella within 60 s: $(tr -d '\r' < "$work/window.log")"
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
shot 1-start

# The photographs are there: a point of the black disc is dark, one of the
# face green, not the tile's grey (a missing image plugin shows the tile).
pixel() { # CLIENT-X CLIENT-Y: "R G B" of the screen there
  local x y
  x=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *//p')
  convert "$work/window-1-start.png" -crop "1x1+$((x + $1))+$((y + $2))" -depth 8 txt: |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
read -r r g b < <(pixel 40 40)
[ $((r + g + b)) -lt 450 ] || fail "no disc picture at (40, 40): $r $g $b"
read -r r g b < <(pixel 60 215)
[ "$g" -gt $((r + 10)) ] || fail "no face picture at (60, 215): $r $g $b"
echo "   the pictures are shown"

click 200 69
xdotool type --delay 30 "$ORVELLA_STANDIN/diary/melody"
click 427 69
wait_for_log 'GET /playlist.php?journalid=1001' 30 ||
  fail "the window did not ask the stand-in for the playlist: $(tail -5 "$work/standin.log")"
echo "   the stand-in served the playlist"
sleep 1
shot 2-track1

click 379 97
sleep 1
shot 3-track2

music=$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -name Music -print -quit)
click 190 97
# Wine's dialog has no title: it is the window that takes the focus.
dialog=
for _ in $(seq 150); do
  active=$(xdotool getactivewindow 2>/dev/null) || true
  [ -n "$active" ] && [ "$active" != "$main" ] && { dialog=$active; break; }
  sleep 0.2
done
[ -n "$dialog" ] || { shot 4-nodialog; fail "no save dialog within 30 s"; }
sleep 1
shot 4-dialog
# The dialog opens on the name the program proposes: Enter takes it.
xdotool key Return
saved=
for _ in $(seq 150); do
  saved=$(find -L "$WINEPREFIX/drive_c/users" "$HOME" -name "*$want_title*.mp3" -print -quit 2>/dev/null) || true
  [ -n "$saved" ] && cmp -s "$saved" "$want_bytes" && break
  sleep 0.2
done
sleep 1
shot 5-saved
[ -n "$saved" ] || fail "no file named after «$want_title» (Music folder: $(ls "$music" 2>&1))"
cmp "$saved" "$want_bytes" || fail "$saved differs from the stand-in's track"
echo "   saved byte for byte as $(basename "$saved") in ${saved#"$WINEPREFIX/"}"

# Wine may have made the window's X window anew by now (its caption has
# changed): it is looked up again, and the keys go to the focus.
main=$(find_window 'Orvella$' 10) || fail "the window is gone before it was closed"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program" 2>/dev/null; then
  shot 6-notclosed
  fail "the window did not close on Alt+F4"
fi
wait "$program" || fail "orvella.exe ended with $?"
