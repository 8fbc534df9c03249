#!/usr/bin/python3
"""The window started with its standard streams closed, as a launcher may:
each closed number gets a stand-in (/dev/null) before the program opens any
file of its own, so what Qt prints never lands in a file the program writes.

Run as: check_streams.py ORVELLA
Linux only: it reads the running program's descriptors in /proc.
"""

import os
import subprocess
import sys
import tempfile
import time

WAIT_SECONDS = 30


def main():
    program = sys.argv[1]
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)

    def close_streams():
        for number in (0, 1, 2):
            os.close(number)

    child = subprocess.Popen([program], env=env, preexec_fn=close_streams)
    seen = {}
    try:
        deadline = time.monotonic() + WAIT_SECONDS
        # Once Qt's event loop has its descriptor, the program has opened
        # its own files: the three numbers must still name the stand-in.
        while time.monotonic() < deadline and child.poll() is None:
            try:
                targets = [os.readlink(f"/proc/{child.pid}/fd/{n}")
                           for n in os.listdir(f"/proc/{child.pid}/fd")]
            except FileNotFoundError:
                continue
            if any("eventfd" in target for target in targets):
                break
            time.sleep(0.05)
        time.sleep(0.5)  # what it opens next must not change them either
        if child.poll() is None:
            seen = {n: (os.readlink(f"/proc/{child.pid}/fd/{n}")
                        if os.path.exists(f"/proc/{child.pid}/fd/{n}") else None)
                    for n in (0, 1, 2)}
    finally:
        ended = child.poll()
        child.terminate()
        child.wait(timeout=WAIT_SECONDS)
        os.rmdir(runtime) if not os.listdir(runtime) else None

    failures = []
    if ended is not None:
        failures.append(f"the window ended at once with status {ended}")
    for number in (0, 1, 2):
        target = seen.get(number)
        print(("ok      " if target == "/dev/null" else "FAIL    ") +
              f"descriptor {number}: {target}")
        if target != "/dev/null":
            failures.append(f"descriptor {number} is {target}")
    if failures:
        print("failed: " + "; ".join(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
