#!/usr/bin/env bash
# make run: the stand-in service on 127.0.0.1 and the program against it.
#   tools/run.sh BUILD_DIR PORT     starts both; ends when the window closes
#   tools/run.sh --check-port PORT  fails, with one line, when PORT is taken
# The program has the stand-in's address built in, so another port means
# another build: a taken port stops the run instead of opening the window
# against whatever holds it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

refuse_taken() {
  if port_taken "$1"; then
    echo "the stand-in's port $1 is taken by another program: stop that, or choose a free one (make run STANDIN_PORT=PORT)" >&2
    exit 1
  fi
}

if [ "${1:-}" = "--check-port" ]; then
  refuse_taken "$2"
  exit 0
fi

build=${1:-build}
port=${2:-8751}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
refuse_taken "$port"

# What this run keeps lives in one private folder (mode 700, as Qt wants a
# runtime folder), removed when the run ends.
runtime=$(mktemp -d)
standin=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$standin" ] && kill "$standin" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

python3 "$here/tools/standin/standin.py" --port "$port" >"$runtime/standin.out" &
standin=$!
# Listening once it has told its address; gone if it could not bind (it has
# said why in one line).
until grep -q '^stand-in service on' "$runtime/standin.out" 2>/dev/null; do
  if ! kill -0 "$standin" 2>/dev/null; then
    standin=
    exit 1
  fi
  sleep 0.05
done
# The demo diaries' addresses to paste.
cat "$runtime/standin.out"

# A desktop session's own runtime folder stays the program's.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$runtime"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window runs under Xvfb, unseen."
  xvfb-run -a -s "-screen 0 1024x768x24" "$build/src/app/orvella" &
else
  "$build/src/app/orvella" &
fi
program=$!
status=0
wait "$program" || status=$?
program=
exit "$status"
