#!/usr/bin/env python3
"""orvella-cli run as a child process against the stand-in service.

CTest runs one test class per entry (see CMakeLists.txt). The environment
names the program (ORVELLA_CLI), the stand-in (ORVELLA_STANDIN) and the
project's version (ORVELLA_VERSION).
"""

import os
import pty
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CLI = os.environ.get("ORVELLA_CLI", "orvella-cli")
STANDIN = os.environ.get("ORVELLA_STANDIN", "tools/standin/standin.py")
TRACKS = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "tracks")
RUN_TIMEOUT = 60

# /diary/melody as the stand-in serves it: number, uploader, title, file.
MELODY = [
    (1, "Снегирь", "Утренний туман", "01"),
    (2, "Лиса Алиса", "Песня о ветре", "02"),
    (3, "Маргарита", 'Вальс "Осенний сон"', "03"),
    (4, "Кот_Баюн", "Rock & Roll на крыше", "04"),
    (5, "Снегирь", "Долгая дорога", "05"),
    (6, "Ёжик в тумане", "Колыбельная", "06"),
    (7, "Маргарита", "Звёзды над Невой", "07"),
    (8, "Дядя Фёдор", "Старый трамвай", "08"),
    (9, "Лиса Алиса", "Ноктюрн №3", "09"),
    (10, "Кот_Баюн", "Летний дождь", "10"),
    (11, "Снегирь", "Тишина перед грозой", "11"),
    (12, "Маргарита", "Последний аккорд", "12"),
]
# The file names the titles become ('"' cannot stand in a name).
MELODY_FILES = {Number: Title.replace('"', "_") + ".mp3" for Number, _, Title, _ in MELODY}
THROTTLED = 5
MISSING = 12

GENERIC_FAILURE = "Ошибка: неудалось установить соединение с интернетом или неправельный формат ссылки."
NO_MUSIC = "Ошибка: не найдены музыкальные файлы. Возможно у данного пользователя нет музыкальных файлов."


def ChildEnvironment(Locale="C.UTF-8"):
    Environment = {Key: Value for Key, Value in os.environ.items()
                   if not Key.lower().endswith("_proxy") and not Key.startswith("LC_")}
    Environment["LC_ALL"] = Locale
    Environment.pop("LANG", None)
    return Environment


class TStandIn:
    """The stand-in service on a free port, for one test class."""

    def __init__(self):
        self.Process = subprocess.Popen(
            [sys.executable, STANDIN, "--port", "0", "--quiet"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        Ready = self.Process.stdout.readline()
        Match = re.match(r"stand-in service on (http://127\.0\.0\.1:\d+)", Ready)
        if not Match:
            self.Stop()
            raise RuntimeError(f"the stand-in did not start: {Ready!r}")
        self.Base = Match.group(1)
        # Drain the rest, so the service never blocks on a full pipe.
        threading.Thread(target=self.Process.stdout.read, daemon=True).start()

    def Stop(self):
        self.Process.terminate()
        self.Process.wait(timeout=10)


class TCLITestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.Service = TStandIn()
        cls.Base = cls.Service.Base

    @classmethod
    def tearDownClass(cls):
        cls.Service.Stop()

    def setUp(self):
        Folder = tempfile.TemporaryDirectory(prefix="orvella-cli-")
        self.addCleanup(Folder.cleanup)
        self.Folder = Folder.name

    def Run(self, *Arguments, Locale="C.UTF-8", Service=True):
        Command = [CLI] + (["--service", self.Base] if Service else []) + list(Arguments)
        return subprocess.run(Command, cwd=self.Folder, env=ChildEnvironment(Locale),
                              capture_output=True, timeout=RUN_TIMEOUT)

    def Diary(self, Name):
        return f"{self.Base}/diary/{Name}"

    def Listing(self, Folder=None):
        return sorted(os.listdir(Folder or self.Folder))

    def AssertServed(self, Name, TrackFile, Folder=None):
        with open(os.path.join(Folder or self.Folder, Name), "rb") as Written, \
                open(os.path.join(TRACKS, TrackFile + ".mp3"), "rb") as Served:
            self.assertEqual(Written.read(), Served.read(), Name)


class TListTest(TCLITestCase):
    def test_plain_listing_shows_every_track_on_its_line(self):
        Result = self.Run("list", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Lines = Result.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(Lines), len(MELODY))
        for Line, (Number, Uploader, Title, File) in zip(Lines, MELODY):
            self.assertEqual(Line, f"{Number:2}  {Uploader} - {Title}  {self.Base}/music/{File}.mp3")

    def test_tsv_listing_has_four_fields_a_line(self):
        Result = self.Run("list", "--tsv", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Rows = [Line.split("\t") for Line in Result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(Rows, [[str(Number), Uploader, Title, f"{self.Base}/music/{File}.mp3"]
                                for Number, Uploader, Title, File in MELODY])

    def test_service_option_may_follow_the_command(self):
        Result = subprocess.run([CLI, "list", "--tsv", self.Diary("solo"), "--service", self.Base],
                                cwd=self.Folder, env=ChildEnvironment(), capture_output=True,
                                timeout=RUN_TIMEOUT)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(Result.stdout.decode("utf-8"),
                         f"1\tСкрипач\tОдинокая скрипка\t{self.Base}/music/13.mp3\n")

    def test_a_locale_without_cyrillic_gets_its_own_codeset(self):
        Result = self.Run("list", "--tsv", self.Diary("solo"), Locale="C")
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertTrue(Result.stdout.isascii(), Result.stdout)
        Fields = Result.stdout.decode("ascii").rstrip("\n").split("\t")
        self.assertEqual(len(Fields), 4)
        self.assertEqual(Fields[0], "1")
        self.assertEqual(Fields[3], f"{self.Base}/music/13.mp3")

    def test_failed_searches_print_the_window_text_and_exit_1(self):
        Closed = "http://127.0.0.1:9"
        Cases = [
            ("page without the marker", self.Diary("nomarker"), True, GENERIC_FAILURE),
            ("unknown diary", self.Diary("nobody"), True, GENERIC_FAILURE),
            ("diary without music", self.Diary("silence"), True, NO_MUSIC),
            ("nothing listens", Closed + "/diary/melody", False, GENERIC_FAILURE),
        ]
        for Name, Address, Service, Text in Cases:
            with self.subTest(Name):
                Arguments = ["list", Address] if Service else ["--service", Closed, "list", Address]
                Result = self.Run(*Arguments, Service=Service)
                self.assertEqual(Result.returncode, 1)
                self.assertEqual(Result.stdout, b"")
                self.assertEqual(Result.stderr.decode("utf-8").splitlines()[0], Text)


class TGetTest(TCLITestCase):
    def test_all_tracks_with_the_missing_one_failing(self):
        Result = self.Run("get", "--all", self.Diary("melody"))
        Output = Result.stdout.decode("utf-8")
        self.assertEqual(Result.returncode, 1, Output + Result.stderr.decode())
        Expected = sorted(Name for Number, Name in MELODY_FILES.items() if Number != MISSING)
        self.assertEqual(self.Listing(), Expected)
        for Number, _, _, File in MELODY:
            if Number != MISSING:
                self.AssertServed(MELODY_FILES[Number], File)
        # Not a terminal: one plain line per file, then the summary.
        self.assertNotIn("\x1b", Output)
        Lines = Output.splitlines()
        for Number, Name in MELODY_FILES.items():
            Wanted = f"Не загружен: {Name}: " if Number == MISSING else f"Загружен: {Name} ("
            self.assertEqual(sum(Line.startswith(Wanted) for Line in Lines), 1, Wanted)
        Summary = Output[Output.index("Загружено:"):]
        self.assertEqual(Summary, "Загружено: 11, пропущено: 0, с ошибкой: 1.\n"
                                  "  Последний аккорд.mp3: сервер ответил кодом 404\n")

    def test_chosen_tracks_go_to_the_output_folder(self):
        Target = os.path.join(self.Folder, "music")
        os.mkdir(Target)
        Result = self.Run("get", "--track", "3,1", "-j", "1", "-o", Target, self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Listing(), ["music"])
        self.assertEqual(self.Listing(Target), sorted([MELODY_FILES[1], MELODY_FILES[3]]))
        self.AssertServed(MELODY_FILES[1], "01", Target)
        self.AssertServed(MELODY_FILES[3], "03", Target)
        self.assertTrue(Result.stdout.decode("utf-8").endswith(
            "Загружено: 2, пропущено: 0, с ошибкой: 0.\n"))

    def test_existing_files_are_skipped_unless_overwrite(self):
        Kept = os.path.join(self.Folder, MELODY_FILES[1])
        with open(Kept, "wb") as File:
            File.write(b"mine")
        Result = self.Run("get", "--track", "1,2", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        with open(Kept, "rb") as File:
            self.assertEqual(File.read(), b"mine")
        self.AssertServed(MELODY_FILES[2], "02")
        Output = Result.stdout.decode("utf-8")
        self.assertIn(f"Пропущен, файл уже есть: {MELODY_FILES[1]}\n", Output)
        self.assertIn("Загружено: 1, пропущено: 1, с ошибкой: 0.", Output)

        Result = self.Run("get", "--track", "1,2", "--overwrite", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.AssertServed(MELODY_FILES[1], "01")
        self.assertIn("Загружено: 2, пропущено: 0, с ошибкой: 0.", Result.stdout.decode("utf-8"))
        self.assertEqual(self.Listing(), sorted([MELODY_FILES[1], MELODY_FILES[2]]))

    def test_a_failed_overwrite_keeps_the_old_file(self):
        Kept = os.path.join(self.Folder, MELODY_FILES[MISSING])
        with open(Kept, "wb") as File:
            File.write(b"mine")
        Result = self.Run("get", "--track", str(MISSING), "--overwrite", self.Diary("melody"))
        self.assertEqual(Result.returncode, 1)
        with open(Kept, "rb") as File:
            self.assertEqual(File.read(), b"mine")
        self.assertEqual(self.Listing(), [MELODY_FILES[MISSING]])

    def test_bad_arguments_exit_2_and_fetch_nothing(self):
        Melody = self.Diary("melody")
        Cases = [
            ("no command", []),
            ("unknown command", ["play", Melody]),
            ("unknown option", ["get", "--all", "--loud", Melody]),
            ("no address", ["list"]),
            ("neither --track nor --all", ["get", Melody]),
            ("--track and --all", ["get", "--all", "--track", "1", Melody]),
            ("track 0", ["get", "--track", "0", Melody]),
            ("track not a number", ["get", "--track", "один", Melody]),
            ("track past the end", ["get", "--track", "2,13", Melody]),
            ("no jobs", ["get", "--all", "-j", "0", Melody]),
            ("missing output folder", ["get", "--all", "-o", "nowhere", Melody]),
        ]
        for Name, Arguments in Cases:
            with self.subTest(Name):
                Result = self.Run(*Arguments)
                self.assertEqual(Result.returncode, 2, Result.stdout.decode())
                self.assertNotEqual(Result.stderr, b"")
                self.assertEqual(self.Listing(), [])

    def test_help_and_version(self):
        Result = self.Run("--help", Service=False)
        self.assertEqual(Result.returncode, 0)
        Help = Result.stdout.decode("utf-8")
        for Word in ("list", "get", "--service", "--version"):
            self.assertIn(Word, Help)
        Result = self.Run("get", "--help", Service=False)
        self.assertEqual(Result.returncode, 0)
        for Word in ("--track", "--all", "--output", "--jobs", "--overwrite"):
            self.assertIn(Word, Result.stdout.decode("utf-8"))
        Result = self.Run("--version", Service=False)
        self.assertEqual(Result.returncode, 0)
        self.assertEqual(Result.stdout.decode().strip(),
                         "orvella-cli " + os.environ.get("ORVELLA_VERSION", ""))

    def test_failed_search_exits_1_before_any_download(self):
        Result = self.Run("get", "--all", self.Diary("nomarker"))
        self.assertEqual(Result.returncode, 1)
        self.assertEqual(Result.stderr.decode("utf-8").splitlines()[0], GENERIC_FAILURE)
        self.assertEqual(self.Listing(), [])


class TCancelTest(TCLITestCase):
    def test_interrupt_during_the_slow_track_removes_its_temporary_file(self):
        # stdout is a terminal here, so the live progress lines show too.
        Master, Slave = pty.openpty()
        Child = subprocess.Popen(
            [CLI, "--service", self.Base, "get", "--track", f"{THROTTLED},1", "-j", "1",
             self.Diary("melody")],
            cwd=self.Folder, env=ChildEnvironment(), stdout=Slave, stderr=subprocess.PIPE)
        os.close(Slave)
        Screen = bytearray()

        def ReadScreen():
            try:
                while Piece := os.read(Master, 4096):
                    Screen.extend(Piece)
            except OSError:  # EIO once the child has gone
                pass

        Reader = threading.Thread(target=ReadScreen)
        Reader.start()
        try:
            # The throttled track is under way once its temporary file shows
            # and its progress line has a percentage.
            Deadline = time.monotonic() + 10
            while not (any(Name.endswith(".part") for Name in os.listdir(self.Folder))
                       and re.search(rb"\d+%", Screen)):
                self.assertIsNone(Child.poll(), "ended before the transfer began")
                self.assertLess(time.monotonic(), Deadline, "no transfer began")
                time.sleep(0.05)
            Child.send_signal(signal.SIGINT)
            Errors = Child.communicate(timeout=10)[1]
        finally:
            if Child.poll() is None:
                Child.kill()
                Child.wait()
            Reader.join(timeout=10)
            os.close(Master)
        self.assertEqual(Child.returncode, 130, Errors.decode())
        # Track 1 was queued behind it and never starts.
        self.assertEqual(self.Listing(), [])
        Output = Screen.decode("utf-8")
        self.assertRegex(Output, r"Долгая дорога\.mp3  [\d,]+ (Б|КБ) из [\d,]+ КБ  \d+%")
        self.assertIn("\x1b[1F\x1b[J", Output)  # redrawn in place
        self.assertIn("Прерван: Долгая дорога.mp3", Output)
        self.assertIn("Загружено: 0, пропущено: 0, с ошибкой: 0.", Output)
        self.assertIn("Загрузка прервана.", Errors.decode("utf-8"))


class TDuplicateNamesTest(unittest.TestCase):
    """A service of our own whose playlist repeats titles."""

    TITLES = ["Эхо", "Эхо", "Дождь?", "Эхо", "Дождь*"]
    NAMES = ["Эхо.mp3", "Эхо (2).mp3", "Дождь_.mp3", "Эхо (3).mp3", "Дождь_ (2).mp3"]

    @classmethod
    def setUpClass(cls):
        Titles = cls.TITLES

        class THandler(BaseHTTPRequestHandler):
            def do_GET(self):
                Base = f"http://127.0.0.1:{self.server.server_port}"
                if self.path == "/diary/echo":
                    Body = '<img src="/c.gif?click;dnevnik_77" alt="">\r\n'.encode("cp1251")
                elif self.path == "/playlist.php?journalid=77":
                    Body = "".join(f'<track artist="[Эхо]" title="{Title}" '
                                   f'file="{Base}/music/{N}.mp3"/>\r\n'
                                   for N, Title in enumerate(Titles, 1)).encode("cp1251")
                elif self.path.startswith("/music/"):
                    Body = f"track {self.path[7:]}".encode()
                else:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(Body)))
                self.end_headers()
                self.wfile.write(Body)

            def log_message(self, *_):
                pass

        cls.Server = ThreadingHTTPServer(("127.0.0.1", 0), THandler)
        cls.Base = f"http://127.0.0.1:{cls.Server.server_port}"
        threading.Thread(target=cls.Server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.Server.shutdown()
        cls.Server.server_close()

    def setUp(self):
        Folder = tempfile.TemporaryDirectory(prefix="orvella-cli-")
        self.addCleanup(Folder.cleanup)
        self.Folder = Folder.name

    def Get(self, *Arguments):
        return subprocess.run([CLI, "--service", self.Base, "get", *Arguments,
                               f"{self.Base}/diary/echo"],
                              cwd=self.Folder, env=ChildEnvironment(), capture_output=True,
                              timeout=RUN_TIMEOUT)

    def Contents(self):
        Found = {}
        for Name in os.listdir(self.Folder):
            with open(os.path.join(self.Folder, Name), "rb") as File:
                Found[Name] = File.read().decode()
        return Found

    def test_repeated_names_are_numbered_in_playlist_order(self):
        Result = self.Get("--all")
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Contents(),
                         {Name: f"track {N}.mp3" for N, Name in enumerate(self.NAMES, 1)})

    def test_a_track_keeps_its_name_when_chosen_alone(self):
        Result = self.Get("--track", "4")
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Contents(), {"Эхо (3).mp3": "track 4.mp3"})


if __name__ == "__main__":
    unittest.main()
