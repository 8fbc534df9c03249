#!/usr/bin/env bash
# Runs under wine the Windows build's unit-test programs and test_cli.py
# against orvella-cli.exe.
#   tools/windows/run-tests.sh BUILD-FOLDER
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

export WINEPREFIX="${WINEPREFIX:-$build/wine}"
if [ ! -d "$WINEPREFIX" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi
# The tests press Ctrl+C by a SIGINT that timeout (in wine-run.sh) passes on
# to its whole process group: a wineserver that a program under test started
# would be in that group, and would end every process of the prefix at once
# (the program then "exits" 0). One started here, in a session of its own and
# kept until the end, is in no test's group.
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true' EXIT

# Wine's console makes screen buffers only when it is a terminal's: the
# platform's tests get a pseudo-terminal as standard input for their console test.
on_terminal() {
  python3 -c 'import pty, subprocess, sys
Master, Slave = pty.openpty()
sys.exit(subprocess.call(sys.argv[1:], stdin=Slave))' "$@"
}

status=0
for program in platform net text search messages cli download; do
  exe="$build/tests/$program/${program}_tests.exe"
  echo "== $program"
  log="$build/tests/$program/wine.log"
  run=()
  [ "$program" = platform ] && run=(on_terminal)
  if ORVELLA_WINE_TIMEOUT=600 "${run[@]}" "$here/wine-run.sh" "$exe" --gtest_brief=1 > "$log" 2>&1; then
    tr -d '\r' < "$log" | grep -E '^\[  (PASSED|SKIPPED) |tests? ran|^\[  SKIPPED \] [A-Za-z]' || true
  else
    tr -d '\r' < "$log" | tail -40
    echo "$program: failed"
    status=1
  fi
done

echo "== test_cli.py against orvella-cli.exe"
export ORVELLA_CLI="$build/orvella-cli-wine"
cat > "$ORVELLA_CLI" <<WRAP
#!/usr/bin/env bash
exec "$here/wine-run.sh" "$build/src/cli/orvella-cli.exe" "\$@"
WRAP
chmod +x "$ORVELLA_CLI"
export ORVELLA_CLI_WINDOWS=1
export ORVELLA_STANDIN="$root/tools/standin/standin.py"
export ORVELLA_VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
python3 "$root/tests/cli/test_cli.py" ${ORVELLA_CLI_TESTS:-} > "$build/test_cli.log" 2>&1 || status=1
tail -5 "$build/test_cli.log"
grep -E "skipped '" "$build/test_cli.log" | sort | uniq -c | sort -rn | head -30 || true
[ $status -eq 0 ] && echo "Windows tests under wine: all passed"
exit $status
