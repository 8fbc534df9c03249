#!/usr/bin/env bash
# make run: the stand-in service on 127.0.0.1 and the program against it.
set -euo pipefail
build=${1:-build}
port=${2:-8751}
here=$(cd "$(dirname "$0")/.." && pwd)

python3 "$here/tools/standin/standin.py" --port "$port" &
standin=$!
trap 'kill $standin 2>/dev/null; wait $standin 2>/dev/null || true' EXIT

for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

# The stand-in has printed the demo diaries' addresses to paste.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d) # mode 700, as Qt wants it
  export XDG_RUNTIME_DIR
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window runs under Xvfb, unseen."
  xvfb-run -a -s "-screen 0 1024x768x24" "$here/$build/src/app/orvella"
else
  "$here/$build/src/app/orvella"
fi
