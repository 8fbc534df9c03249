#!/usr/bin/env bash
# Runs a Windows program under wine, headless, in the build's own wine
# prefix, stopped after ORVELLA_WINE_TIMEOUT seconds (a crash may sit in
# wine's debugger). Used as ORVELLA_CLI by the Python tests.
#   tools/windows/wine-run.sh PROGRAM.exe ARGUMENTS...
set -uo pipefail
: "${WINEPREFIX:?WINEPREFIX names the wine prefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# wine hands on WINEQT_* as QT_*, and no QT_* of Linux.
export WINEQT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
# --foreground: a test's Ctrl+C (SIGINT to this process) reaches the program
# alone, not timeout's whole group, where wine's own helpers for the program's
# console would end with it and the program then exit 0, quietly.
exec timeout --foreground --kill-after=5 "${ORVELLA_WINE_TIMEOUT:-120}" /usr/lib/wine/wine64 "$@"
