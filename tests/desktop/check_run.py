#!/usr/bin/python3
"""How make run's start-up (tools/run.sh) treats its port and its folder.

Run as: check_run.py RUN_SH
A port another program listens on stops the run with one line before the
stand-in or the window starts; so does a port the stand-in cannot bind. On a
free port the stand-in answers while the window runs, and when the window
closes the stand-in is stopped and the run's folder is gone. The window here
is a stand-in script, so no real window opens.
"""

import os
import socket
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    print(("ok      " if condition else "FAIL    ") + message)
    if not condition:
        failures.append(message)


def fake_build(folder, report):
    """A build folder whose program reports its runtime folder and whether the
    stand-in answers, then ends."""
    program = os.path.join(folder, "src/app/orvella")
    os.makedirs(os.path.dirname(program))
    with open(program, "w") as script:
        script.write(f"""#!/bin/bash
echo "runtime $XDG_RUNTIME_DIR" > {report}
if (exec 3<>/dev/tcp/127.0.0.1/$ORVELLA_TEST_PORT) 2>/dev/null; then
  echo "standin answers" >> {report}
fi
""")
    os.chmod(program, 0o755)
    return folder


def run(run_sh, build, port, scratch):
    env = dict(os.environ)
    env.pop("XDG_RUNTIME_DIR", None)
    env.update(TMPDIR=scratch, DISPLAY=":99999", ORVELLA_TEST_PORT=str(port))
    result = subprocess.run(["bash", run_sh, build, str(port)], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=60)
    return result.returncode, [line for line in result.stdout.splitlines() if line.strip()]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main(run_sh):
    with tempfile.TemporaryDirectory() as work:
        scratch = os.path.join(work, "tmp")
        os.mkdir(scratch)
        report = os.path.join(work, "report")
        build = fake_build(os.path.join(work, "build"), report)

        # Another program listens on the port.
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            port = holder.getsockname()[1]
            code, lines = run(run_sh, build, port, scratch)
            check(code == 1, f"a taken port ends the run with status 1 ({code})")
            check(len(lines) == 1 and str(port) in lines[0],
                  f"and says so in one line naming the port ({lines})")
            check(not os.path.exists(report), "the window was not started")
            check(os.listdir(scratch) == [], "nothing is left in the temporary folder")
            check(subprocess.run(["bash", run_sh, "--check-port", str(port)],
                                 capture_output=True).returncode == 1,
                  "--check-port refuses it too")

        # Bound but not listening: only the stand-in itself can find out.
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            port = holder.getsockname()[1]
            code, lines = run(run_sh, build, port, scratch)
            check(code == 1, f"a port the stand-in cannot bind ends the run ({code})")
            check(len(lines) == 1 and str(port) in lines[0], f"with one line ({lines})")
            check(not os.path.exists(report), "the window was not started")
            check(os.listdir(scratch) == [], "nothing is left in the temporary folder")

        port = free_port()
        code, lines = run(run_sh, build, port, scratch)
        check(code == 0, f"on a free port the run ends with the window ({code})")
        said = [""]
        if os.path.exists(report):
            with open(report) as text:
                said = text.read().split("\n")
        check(any(line.startswith("runtime " + scratch + "/") for line in said),
              f"the window had a runtime folder of the run's own ({said[0]!r})")
        check("standin answers" in said, "the stand-in answered while the window ran")
        check(any(f"127.0.0.1:{port}/diary/" in line for line in lines),
              "the demo addresses were shown")
        check(os.listdir(scratch) == [], f"the run's folder is gone ({os.listdir(scratch)})")
        with socket.socket() as probe:
            check(probe.connect_ex(("127.0.0.1", port)) != 0, "the stand-in has stopped")

    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
