#!/usr/bin/python3
"""Reads the windows' controls as a screen reader does, over AT-SPI.

Run as: check_accessibility.py DRIVER
It starts a private D-Bus session and an X server (xvfb-run -a), runs DRIVER
there (the main window in its track view and the About window) and checks
each control's role and name in the accessibility tree.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

WAIT_SECONDS = 10

# (window role, window name, control role, control name)
EXPECTED = [
    ("frame", "Orvella", "push button", "Предыдущая композиция"),
    ("frame", "Orvella", "push button", "Следующая композиция"),
    ("frame", "Orvella", "push button", "Скопировать ссылку на композицию в буфер обмена"),
    ("frame", "Orvella", "push button", "Скачать"),
    ("frame", "Orvella", "push button", "Открыть"),
    ("frame", "Orvella", "push button", "Поиск"),
    ("frame", "Orvella", "push button", "О программе"),
    ("frame", "Orvella", "image", "Пластинка"),
    ("frame", "Orvella", "image", "Слушатель"),
    ("frame", "Orvella", "image", "Логотип"),
    ("frame", "Orvella", "image", "Пользователь"),
    ("frame", "Orvella", "text", "Адрес дневника"),
    ("frame", "Orvella", "label", "Композиция"),
    ("frame", "Orvella", "label", "1"),
    ("frame", "Orvella", "label", "LUserName"),
    ("frame", "Orvella", "label", "LFileName"),
    ("dialog", "О программе", "push button", "Закрыть"),
    ("dialog", "О программе", "image", "Разработчик"),
    ("dialog", "О программе", "label", "Контакты с разработчиком:"),
]

# Roles that a screen reader announces by name: none of them may be silent.
NAMED_ROLES = {"push button", "image", "text", "label", "frame", "dialog"}


def outer(driver):
    runtime = tempfile.mkdtemp(prefix="orvella-a11y-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ)
    env.update(
        XDG_RUNTIME_DIR=runtime,
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        QT_ACCESSIBILITY="1",
        QT_QPA_PLATFORM="xcb",
    )
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    command = [
        "dbus-run-session", "--",
        "xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
        sys.executable, os.path.abspath(__file__), "--inner", driver,
    ]
    try:
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                              timeout=90).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def controls(node, window=None, depth=0):
    """Yields (window role, window name, role, name, showing) for the subtree."""
    if depth > 20:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        role = child.getRoleName()
        showing = child.getState().contains(pyatspi.STATE_SHOWING)
        here = window
        if window is None:
            here = (role, child.name)
        yield here[0], here[1], role, child.name, showing
        yield from controls(child, here, depth + 1)


def find_application(desktop, pid):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def inner(driver):
    global pyatspi
    import pyatspi

    # Bring the registry up before the program starts, so it finds the bus.
    desktop = pyatspi.Registry.getDesktop(0)
    program = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        if program.stdout.readline().strip() != b"ready":
            print("FAIL: the driver did not start")
            return 1
        wanted = {(w, wn, r, n) for w, wn, r, n in EXPECTED}
        seen = []
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            app = find_application(desktop, program.pid)
            if app is not None:
                seen = list(controls(app))
                if wanted <= {(w, wn, r, n) for w, wn, r, n, showing in seen if showing}:
                    break
            time.sleep(0.2)
        if not seen:
            print(f"FAIL: the program did not appear in the accessibility registry "
                  f"within {WAIT_SECONDS} s")
            return 1

        failures = 0
        present = {(w, wn, r, n) for w, wn, r, n, showing in seen if showing}
        for item in EXPECTED:
            if item in present:
                print("ok      %s %r: %s %r" % item)
            else:
                failures += 1
                print("FAIL    %s %r: no showing %s named %r" % item)
        for window, window_name, role, name, showing in seen:
            if showing and role in NAMED_ROLES and not name.strip():
                failures += 1
                print(f"FAIL    {window} {window_name!r}: a {role} without a name")
        if failures:
            print("the tree as read:")
            for row in seen:
                print("  ", row)
        print(f"{len(EXPECTED)} checks, {failures} failed")
        return 1 if failures else 0
    finally:
        program.stdin.close()
        try:
            program.wait(timeout=5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(outer(sys.argv[1]))
