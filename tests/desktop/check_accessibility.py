#!/usr/bin/python3
"""Reads the windows' controls as a screen reader does, over AT-SPI.

Run as: check_accessibility.py DRIVER
It starts a private D-Bus session and an X server (xvfb-run -a), runs DRIVER
there (the main window showing a track, its list of downloads with one track
saved and one failed, the About window over them), checks
each control's role and name in the accessibility tree, that the pictures
which only decorate are left out of it, and presses the three links through
their actions: the About window's while it is shown, the uploader's (refused
while the About window is modal) after its close button is pressed. The list
of downloads must read as a table: a row a download, each cell named.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

# How long a visible change may take: a bound for a machine whose every core is busy,
# never a pause (each wait ends as soon as the change is seen).
WAIT_SECONDS = 30

# The main window's caption once the driver's save of two tracks has ended, one failed.
MAIN = "Не все файлы загружены - Orvella"

# (window role, window name, control role, control name)
EXPECTED = [
    ("frame", MAIN, "push button", "Предыдущая композиция"),
    ("frame", MAIN, "push button", "Следующая композиция"),
    ("frame", MAIN, "push button", "Скопировать ссылку на композицию в буфер обмена"),
    ("frame", MAIN, "push button", "Скачать"),
    ("frame", MAIN, "push button", "Открыть"),
    ("frame", MAIN, "push button", "Поиск"),
    ("frame", MAIN, "push button", "О программе"),
    ("frame", MAIN, "image", "Логотип"),
    ("frame", MAIN, "text", "Адрес дневника"),
    ("frame", MAIN, "label", "Композиция"),
    ("frame", MAIN, "label", "1 из 2"),
    ("frame", MAIN, "link", "Skripach"),
    ("frame", MAIN, "label", "Solo"),
    ("frame", "Загрузки", "table", "Загрузки"),
    ("frame", "Загрузки", "push button", "Отменить"),
    ("frame", "Загрузки", "push button", "Повторить"),
    ("frame", "Загрузки", "push button", "Показать в папке"),
    ("frame", "Загрузки", "push button", "Отменить все"),
    ("dialog", "О программе", "push button", "Закрыть"),
    ("dialog", "О программе", "label", "Контакты с разработчиком:"),
]
# Pictures that only decorate: a screen reader must not meet them.
DECORATIONS = {"Пластинка", "Слушатель", "Пользователь", "Разработчик"}
# The About window's links: exactly two, a web page and an e-mail address.
ABOUT_LINKS = 2

# The list of downloads, row by row: file name, state and percent (columns 0, 5, 3).
DOWNLOAD_ROWS = [
    ("Solo.mp3", "загружен", "100%"),
    ("Gone.mp3", "не загружен: сервер ответил кодом 404", ""),
]
DOWNLOAD_HEADERS = ["Файл", "Папка", "Размер", "Готово", "Скорость", "Состояние"]

# Roles that a screen reader announces by name: none of them may be silent.
NAMED_ROLES = {"push button", "image", "text", "label", "link", "frame", "dialog"}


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
    """Yields (window role, window name, role, name, showing, node) for the subtree."""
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
        yield here[0], here[1], role, child.name, showing, child
        yield from controls(child, here, depth + 1)


def find_application(desktop, pid):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


class Driver:
    """The driver's process and what it prints, line by line."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""

    def lines(self, seconds):
        """The lines printed within the next SECONDS (at least one waited for)."""
        got = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    break
                self.pending += chunk
                *done, self.pending = self.pending.split(b"\n")
                got += [line.decode("utf-8", "replace") for line in done]
            elif got:
                break
        return got

    def until(self, wanted, seconds):
        """The lines printed up to and with WANTED, within SECONDS; all of them if it never came."""
        got = []
        deadline = time.monotonic() + seconds
        while wanted not in got and time.monotonic() < deadline:
            more = self.lines(deadline - time.monotonic())
            if not more and self.process.poll() is not None:
                break
            got += more
        return got

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Checks:
    def __init__(self):
        self.count = 0
        self.failures = 0

    def check(self, condition, message):
        self.count += 1
        if not condition:
            self.failures += 1
        print(("ok      " if condition else "FAIL    ") + message)
        return condition


def press(node):
    """Does NODE's press action; returns the action's name, or None without one."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click"):
            action.doAction(i)
            return action.getName(i)
    return None


def inner(driver_path):
    global pyatspi
    import pyatspi

    # Bring the registry up before the program starts, so it finds the bus.
    desktop = pyatspi.Registry.getDesktop(0)
    driver = Driver(driver_path)
    checks = Checks()
    try:
        # The batch's report is printed before "ready", and a busy machine may
        # keep the two lines apart.
        said = driver.until("ready", WAIT_SECONDS)
        if "ready" not in said:
            print(f"FAIL: the driver did not start (it printed {said})")
            return 1
        wanted = {(w, wn, r, n) for w, wn, r, n in EXPECTED}
        seen = []
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            app = find_application(desktop, driver.process.pid)
            if app is not None:
                seen = list(controls(app))
                if wanted <= {row[:4] for row in seen if row[4]}:
                    break
            time.sleep(0.2)
        if not seen:
            print(f"FAIL: the program did not appear in the accessibility registry "
                  f"within {WAIT_SECONDS} s")
            return 1

        present = {row[:4] for row in seen if row[4]}
        for item in EXPECTED:
            checks.check(item in present, "%s %r: a showing %s named %r" % item)
        for window, window_name, role, name, showing, _ in seen:
            if showing and role in NAMED_ROLES and not name.strip():
                checks.check(False, f"{window} {window_name!r}: a {role} without a name")
        named = {row[3] for row in seen}
        checks.check(not (named & DECORATIONS),
                     f"no decorating picture in the tree ({sorted(named & DECORATIONS)})")
        checks.check([row[3] for row in seen if row[2] == "image"] == ["Логотип"],
                     "the logo is the one picture read out")

        def node(window_role, role, name=None):
            return [row[5] for row in seen if row[0] == window_role and row[2] == role
                    and row[4] and (name is None or row[3] == name)]

        tables = node("frame", "table", "Загрузки")
        if checks.check(len(tables) == 1, "the list of downloads is one table"):
            table = tables[0].queryTable()
            checks.check(table.nRows == len(DOWNLOAD_ROWS),
                         f"the table has a row a download ({table.nRows})")
            headers = [table.getColumnHeader(c).name if table.getColumnHeader(c) else None
                       for c in range(table.nColumns)]
            checks.check(headers == DOWNLOAD_HEADERS, f"its columns are named ({headers})")
            for row, (name, state, percent) in enumerate(DOWNLOAD_ROWS):
                if row >= table.nRows:
                    break
                read = tuple(table.getAccessibleAt(row, column).name for column in (0, 5, 3))
                checks.check(read == (name, state, percent),
                             f"row {row + 1} reads its name, state and percent ({read})")

        about_links = node("dialog", "link")
        if checks.check(len(about_links) == ABOUT_LINKS, "the About window shows two links"):
            for link in about_links:
                name = link.name
                action = press(link)
                if not checks.check(action is not None, f"link {name!r} has a press action"):
                    continue
                wanted_line = "open " + ("mailto:" + name if "@" in name else name)
                got = driver.lines(WAIT_SECONDS)
                # the shell gets the page's address with its root path
                checks.check([line.rstrip("/") for line in got] == [wanted_line],
                             f"pressing {name!r} opens it like a click ({got})")

        uploader = node("frame", "link", "Skripach")
        if checks.check(len(uploader) == 1, "the uploader is a link"):
            checks.check(press(uploader[0]) is not None, "the uploader link has a press action")
            got = driver.lines(0.7)
            checks.check(got == [], f"while the About window is modal it opens nothing ({got})")

            close = node("dialog", "push button", "Закрыть")
            if checks.check(len(close) == 1 and press(close[0]) is not None,
                            "the About window's close button is pressed"):
                deadline = time.monotonic() + WAIT_SECONDS
                while time.monotonic() < deadline and close[0].getState().contains(
                        pyatspi.STATE_SHOWING):
                    time.sleep(0.1)
                press(uploader[0])
                got = driver.lines(WAIT_SECONDS)
                checks.check(len(got) == 1 and got[0].startswith("open ")
                             and "/showjournal.php?nick=Skripach" in got[0],
                             f"pressing the uploader opens the uploader's diary ({got})")

        if checks.failures:
            print("the tree as read:")
            for row in seen:
                print("  ", row[:5])
        print(f"{checks.count} checks, {checks.failures} failed")
        return 1 if checks.failures else 0
    finally:
        driver.stop()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(outer(sys.argv[1]))
