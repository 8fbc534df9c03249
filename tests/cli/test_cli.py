#!/usr/bin/env python3
"""orvella-cli run as a child process against the stand-in service.

CTest runs each class T...Test as a test of its own (see CMakeLists.txt).
The environment names the program (ORVELLA_CLI), the stand-in (ORVELLA_STANDIN) and the
project's version (ORVELLA_VERSION).
"""

import fcntl
import json
import http.client
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest
import urllib.parse
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from childrun import ChildEnvironment, TLocalServer, TemporaryFolder  # noqa: E402

CLI = os.environ.get("ORVELLA_CLI", "orvella-cli")
STANDIN = os.environ.get("ORVELLA_STANDIN", "tools/standin/standin.py")
TRACKS = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "tracks")
RUN_TIMEOUT = 60
# The program under test is orvella-cli.exe run under wine
# (tools/windows/run-tests.sh).
ON_WINDOWS = os.environ.get("ORVELLA_CLI_WINDOWS") == "1"
WINDOWS_HAS_NO_LOCALE = "Windows has no POSIX locale: the console takes UTF-16, pipes UTF-8"
WINE_PTY = ("a Linux pseudo-terminal is a console of wine's own making under wine "
            "(its own line ends and wrapping); a real console is for Windows to settle")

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
NOT_A_DIARY = "На странице нет номера дневника: это не страница дневника"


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


class TServiceTestCase(unittest.TestCase):
    """One service (StartService's) for the class; a folder of its own a test."""

    @classmethod
    def setUpClass(cls):
        cls.Service = cls.StartService()
        cls.Base = cls.Service.Base

    @classmethod
    def tearDownClass(cls):
        cls.Service.Stop()

    def setUp(self):
        self.Folder = TemporaryFolder(self, "orvella-cli-")

    def Diary(self, Name):
        return f"{self.Base}/diary/{Name}"


class TCLITestCase(TServiceTestCase):
    @classmethod
    def StartService(cls):
        return TStandIn()

    def Run(self, *Arguments, Locale="C.UTF-8", Service=True):
        Command = [CLI] + (["--service", self.Base] if Service else []) + list(Arguments)
        return subprocess.run(Command, cwd=self.Folder, env=ChildEnvironment(Locale),
                              capture_output=True, timeout=RUN_TIMEOUT)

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

    def test_tsv_listing_has_four_fields_a_line_then_the_diary(self):
        Result = self.Run("list", "--tsv", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Rows = [Line.split("\t") for Line in Result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(Rows, [[str(Number), Uploader, Title, f"{self.Base}/music/{File}.mp3",
                                 self.Diary("melody")]
                                for Number, Uploader, Title, File in MELODY])

    def test_several_diaries_are_told_apart_in_every_form(self):
        Solo, Melody = self.Diary("solo"), self.Diary("melody")
        Result = self.Run("list", Solo, Melody)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(Result.stdout.decode("utf-8").splitlines(), [
            f"Дневник {Solo}: 1 композиция",
            f"1  Скрипач - Одинокая скрипка  {self.Base}/music/13.mp3",
            "",
            f"Дневник {Melody}: 12 композиций",
            *[f"{Number:2}  {Uploader} - {Title}  {self.Base}/music/{File}.mp3"
              for Number, Uploader, Title, File in MELODY]])

        # The diary is the last field, so a script reading the first four reads them still.
        Result = self.Run("list", "--tsv", Solo, Melody)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Rows = [Line.split("\t") for Line in Result.stdout.decode("utf-8").splitlines()]
        self.assertEqual([Row[:1] + Row[4:] for Row in Rows],
                         [["1", Solo]] + [[str(Number), Melody] for Number, *_ in MELODY])

        Result = self.Run("list", "--json", Solo, Melody)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Records = [json.loads(Line) for Line in Result.stdout.decode("utf-8").splitlines()]
        self.assertEqual([(Record["n"], Record["diary"]) for Record in Records],
                         [(1, Solo)] + [(Number, Melody) for Number, *_ in MELODY])
        self.assertEqual(list(Records[0])[-1], "diary")

        # A diary that is not found is told on stderr, and gets no heading.
        Result = self.Run("list", self.Diary("nomarker"), Solo)
        self.assertEqual(Result.returncode, 1)
        self.assertEqual(Result.stdout.decode("utf-8").splitlines(), [
            f"Дневник {Solo}: 1 композиция",
            f"1  Скрипач - Одинокая скрипка  {self.Base}/music/13.mp3"])

    def test_service_option_may_follow_the_command(self):
        Result = subprocess.run([CLI, "list", "--tsv", self.Diary("solo"), "--service", self.Base],
                                cwd=self.Folder, env=ChildEnvironment(), capture_output=True,
                                timeout=RUN_TIMEOUT)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(Result.stdout.decode("utf-8"),
                         f"1\tСкрипач\tОдинокая скрипка\t{self.Base}/music/13.mp3\t"
                         f"{self.Diary('solo')}\n")

    def test_a_service_ending_in_a_slash_is_the_same_service(self):
        Result = subprocess.run([CLI, "--service", self.Base + "//", "list", "--json",
                                 self.Diary("solo")],
                                cwd=self.Folder, env=ChildEnvironment(), capture_output=True,
                                timeout=RUN_TIMEOUT)
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        Track = json.loads(Result.stdout.decode("utf-8"))
        self.assertEqual(Track["url"], f"{self.Base}/music/13.mp3")
        self.assertTrue(Track["uploader_url"].startswith(f"{self.Base}/showjournal.php?nick="),
                        Track["uploader_url"])

    @unittest.skipIf(ON_WINDOWS, WINDOWS_HAS_NO_LOCALE)
    def test_a_locale_without_cyrillic_gets_its_own_codeset(self):
        Result = self.Run("list", "--tsv", self.Diary("solo"), Locale="C")
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertTrue(Result.stdout.isascii(), Result.stdout)
        Fields = Result.stdout.decode("ascii").rstrip("\n").split("\t")
        self.assertEqual(len(Fields), 5)
        self.assertEqual(Fields[0], "1")
        self.assertEqual(Fields[3], f"{self.Base}/music/13.mp3")
        self.assertEqual(Fields[4], self.Diary("solo"))

    def test_failed_searches_print_the_window_text_then_why_with_the_status_of_the_cause(self):
        Closed = "http://127.0.0.1:9"
        Cases = [
            ("page without the marker", self.Diary("nomarker"), True, 1,
             [GENERIC_FAILURE, NOT_A_DIARY]),
            ("nothing given", "", True, 1, [GENERIC_FAILURE, "Адрес дневника не введён"]),
            ("unknown diary", self.Diary("nobody"), True, 8,
             [GENERIC_FAILURE, "Страница дневника не получена: сервер ответил кодом 404"]),
            ("diary without music", self.Diary("silence"), True, 1, [NO_MUSIC]),
            ("nothing listens", Closed + "/diary/melody", False, 4,
             [GENERIC_FAILURE, "Запрос к 127.0.0.1:9 не удался: нет соединения с сервером"]),
        ]
        for Name, Address, Service, Status, Lines in Cases:
            with self.subTest(Name):
                Arguments = ["list", Address] if Service else ["--service", Closed, "list", Address]
                Result = self.Run(*Arguments, Service=Service)
                self.assertEqual(Result.returncode, Status)
                self.assertEqual(Result.stdout, b"")
                self.assertEqual(Result.stderr.decode("utf-8").splitlines(), Lines)

    def test_a_playlist_server_that_refuses_is_named_in_the_downloads_words(self):
        Result = self.Run("--service", "http://127.0.0.1:9", "list", self.Diary("melody"),
                          Service=False)
        self.assertEqual(Result.returncode, 4)
        self.assertEqual(Result.stderr.decode("utf-8").splitlines(), [
            GENERIC_FAILURE, "Запрос к 127.0.0.1:9 не удался: нет соединения с сервером"])


class TGetTest(TCLITestCase):
    def test_all_tracks_with_the_missing_one_failing(self):
        Result = self.Run("get", "--all", self.Diary("melody"))
        self.assertEqual(Result.stdout, b"")
        Output = Result.stderr.decode("utf-8")
        self.assertEqual(Result.returncode, 8, Output)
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
        Result = self.Run("get", "--track", "3,1", "-j", "1", "-P", Target, self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Listing(), ["music"])
        self.assertEqual(self.Listing(Target), sorted([MELODY_FILES[1], MELODY_FILES[3]]))
        self.AssertServed(MELODY_FILES[1], "01", Target)
        self.AssertServed(MELODY_FILES[3], "03", Target)
        self.assertTrue(Result.stderr.decode("utf-8").endswith(
            "Загружено: 2, пропущено: 0, с ошибкой: 0.\n"))

    def test_the_stand_in_continues_a_partial_file(self):
        # Bytes of our own stand for the partial file already there: a resume
        # keeps them and adds the rest, where starting over would replace them.
        # A partial file as long as the track is the track (416); a longer one
        # is not.
        with open(os.path.join(TRACKS, "01.mp3"), "rb") as Served:
            Whole = Served.read()
        Kept = b"\0" * 1000
        Cases = [
            ("the rest is asked for", Kept, Kept + Whole[len(Kept):], False),
            ("a part that holds the whole file", Whole, Whole, False),
            ("a part longer than the file", Whole + b"more", Whole, True),
        ]
        for Name, Part, Expected, StartsOver in Cases:
            with self.subTest(Name):
                with open(os.path.join(self.Folder, MELODY_FILES[1] + ".part"), "wb") as File:
                    File.write(Part)
                Result = self.Run("get", "-c", "--overwrite", "--track", "1",
                                  self.Diary("melody"))
                Errors = Result.stderr.decode("utf-8")
                self.assertEqual(Result.returncode, 0, Errors)
                self.assertEqual(self.Listing(), [MELODY_FILES[1]])
                with open(os.path.join(self.Folder, MELODY_FILES[1]), "rb") as Written:
                    self.assertEqual(Written.read(), Expected)
                self.assertIn(f"Докачивается: {MELODY_FILES[1]} с ", Errors)
                self.assertEqual(f"{MELODY_FILES[1]}: сервер не продолжает загрузку: "
                                 "файл загружается заново\n" in Errors, StartsOver, Errors)

    def test_o_dash_writes_the_one_track_to_stdout_and_no_file(self):
        Result = self.Run("get", "-o", "-", "--track", "7", self.Diary("melody"))
        Errors = Result.stderr.decode("utf-8")
        self.assertEqual(Result.returncode, 0, Errors)
        with open(os.path.join(TRACKS, "07.mp3"), "rb") as Served:
            self.assertEqual(Result.stdout, Served.read())
        self.assertEqual(self.Listing(), [])
        # Progress and the summary stay on stderr; the track goes by its title.
        self.assertIn("Загружен: Звёзды над Невой (", Errors)
        self.assertTrue(Errors.endswith("Загружено: 1, пропущено: 0, с ошибкой: 0.\n"), Errors)

        Result = self.Run("get", "-o", "-", "--track", str(MISSING), self.Diary("melody"))
        self.assertEqual((Result.returncode, Result.stdout), (8, b""))
        self.assertIn("  Последний аккорд: сервер ответил кодом 404\n", Result.stderr.decode())

    def test_existing_files_are_skipped_unless_overwrite(self):
        Kept = os.path.join(self.Folder, MELODY_FILES[1])
        with open(Kept, "wb") as File:
            File.write(b"mine")
        Result = self.Run("get", "--track", "1,2", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        with open(Kept, "rb") as File:
            self.assertEqual(File.read(), b"mine")
        self.AssertServed(MELODY_FILES[2], "02")
        Output = Result.stderr.decode("utf-8")
        self.assertIn(f"Пропущен, файл уже есть: {MELODY_FILES[1]}\n", Output)
        self.assertIn("Загружено: 1, пропущено: 1, с ошибкой: 0.", Output)

        Result = self.Run("get", "--track", "1,2", "--overwrite", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.AssertServed(MELODY_FILES[1], "01")
        self.assertIn("Загружено: 2, пропущено: 0, с ошибкой: 0.", Result.stderr.decode("utf-8"))
        self.assertEqual(self.Listing(), sorted([MELODY_FILES[1], MELODY_FILES[2]]))

    def test_a_failed_overwrite_keeps_the_old_file(self):
        Kept = os.path.join(self.Folder, MELODY_FILES[MISSING])
        with open(Kept, "wb") as File:
            File.write(b"mine")
        Result = self.Run("get", "--track", str(MISSING), "--overwrite", self.Diary("melody"))
        self.assertEqual(Result.returncode, 8)
        with open(Kept, "rb") as File:
            self.assertEqual(File.read(), b"mine")
        self.assertEqual(self.Listing(), [MELODY_FILES[MISSING]])

    def test_bad_arguments_are_told_in_one_russian_line_with_status_2(self):
        Melody = self.Diary("melody")
        Cases = [
            ([], "нужна команда: list или get (см. orvella-cli --help)"),
            (["play", Melody], "неизвестная команда «play»; есть list и get"),
            (["get", "--bogus", Melody], "неизвестный параметр --bogus",
             "Подробнее: orvella-cli get --help"),
            (["get", "-x", Melody], "неизвестный параметр -x", "Подробнее: orvella-cli get --help"),
            (["--bogus", "list", Melody], "неизвестный параметр --bogus",
             "Подробнее: orvella-cli list --help"),
            (["-x"], "неизвестный параметр -x", "Подробнее: orvella-cli --help"),
            (["list"], "list: нужен адрес дневника или --batch-file"),
            (["get", "--all", "--track", "1", Melody], "--track и --all вместе нельзя"),
            (["get", "--track", "0", Melody],
             "--track: нет композиции 0, в дневнике композиции 1–12"),
            (["get", "--track", "2,13", Melody],
             "--track: нет композиции 13, в дневнике композиции 1–12"),
            (["get", "--track", "один", Melody], "--track: «один» - не номер композиции"),
            (["get", "--track", "1-3,5-20", Melody],
             "--track: нет композиции 20, в дневнике композиции 1–12"),
            (["get", "--track", "13-", Melody],
             "--track: нет композиции 13, в дневнике композиции 1–12"),
            (["get", "--track", "3-1", Melody],
             "--track: «3-1» - диапазон идёт назад (3 больше 1); нужно 1-3"),
            (["list", "--m3u", "--json", Melody], "--m3u вместе с --tsv или --json нельзя"),
            (["get", "--track", "1,,2", Melody], "--track: «» - не номер композиции"),
            (["get", "-j", "0", Melody], "-j: нужно число от 1 до 32, а не «0»"),
            (["get", "--jobs", "99", Melody], "--jobs: нужно число от 1 до 32, а не «99»"),
            (["get", "--timeout", "0", Melody],
             "--timeout: нужно число секунд больше 0 (до 86400), а не «0»"),
            (["get", "--retries", "-1", Melody], "--retries: нужно число от 0 до 100, а не «-1»"),
            (["get", "--max-filesize", "много", Melody],
             "--max-filesize: «много» - не размер (например 500K, 20M, 1G)"),
            (["get", Melody, "-P"], "-P: нужно значение", "Подробнее: orvella-cli get --help"),
            (["get", Melody, "--output"], "--output: нужно значение",
             "Подробнее: orvella-cli get --help"),
            (["get", "--all=1", Melody], "--all: значение не нужно"),
            (["get", "--tsv", Melody], "--tsv: только для команды list"),
            (["list", "--track", "1", Melody], "--track: только для команды get"),
            (["list", "--tsv", "--json", Melody], "--tsv и --json вместе нельзя"),
            (["get", "-o", "../{title}.mp3", Melody], "-o: «..» в шаблоне выводит за папку -P"),
            (["get", "-o", "/tmp/{title}.mp3", Melody],
             "-o: шаблон должен задавать путь внутри папки -P, без «/» в начале"),
            (["get", "-o", "{artist}.mp3", Melody],
             "-o: неизвестное поле {artist}; есть {n}, {title}, {uploader}, {journal}"),
            (["get", "-a", "nowhere.txt"],
             "--batch-file: не удаётся прочитать nowhere.txt: файл не найден"),
            # a file made in a folder that is missing: the folder is what is not found
            (["get", "--download-archive", "nowhere/seen.txt", Melody],
             "--download-archive: не удаётся открыть файл nowhere/seen.txt: папка не найдена"),
            (["get", "-o", "-", "-c", "--track", "1", Melody],
             "-o - и -c вместе нельзя: в стандартный вывод нечего докачивать"),
            (["get", "-o", "-", "--track", "1,2", Melody],
             "-o -: в стандартный вывод - только одна композиция, а выбрано 2 "
             "(выберите одну: --track N)"),
            (["get", "-o", "-", Melody],
             "-o -: в стандартный вывод - только одна композиция, а выбрано 12 "
             "(выберите одну: --track N)"),
            (["get", "-o", "-", "--track", "1", Melody, Melody],
             "-o -: в стандартный вывод - только одна композиция, а дневников 2"),
        ]
        # An option misread adds a line that names the help, as curl and wget do.
        for Arguments, Text, *Advice in Cases:
            with self.subTest(" ".join(Arguments)):
                Result = self.Run(*Arguments)
                self.assertEqual(Result.returncode, 2, Result.stderr.decode())
                self.assertEqual(Result.stdout, b"")
                self.assertEqual(Result.stderr.decode("utf-8"),
                                 "".join(f"{Line}\n" for Line in [f"orvella-cli: {Text}", *Advice]))
                self.assertEqual(self.Listing(), [])

    def test_help_is_russian_within_80_columns_with_one_footer(self):
        Footer = None
        for Arguments, Words in [
                (["--help"], ["list", "get", "--service", "--version", "--batch-file"]),
                (["list", "--help"], ["--tsv", "--json", "--timeout"]),
                (["get", "-h"], ["--track", "--all", "--dir", "--output", "--jobs", "--overwrite",
                                 "--timeout", "--retries", "--continue", "--proxy",
                                 "--download-archive", "--max-filesize", "--quiet"])]:
            with self.subTest(" ".join(Arguments)):
                Result = self.Run(*Arguments, Service=False)
                self.assertEqual(Result.returncode, 0)
                self.assertEqual(Result.stderr, b"")
                Help = Result.stdout.decode("utf-8")
                for Word in Words:
                    self.assertIn(Word, Help)
                self.assertIn("Использование:", Help)
                for Line in Help.splitlines():
                    self.assertLessEqual(len(Line), 80, Line)
                Ending = Help[Help.index("Коды выхода:"):]
                if Footer is None:
                    Footer = Ending
                self.assertEqual(Ending, Footer)

    def test_help_lists_the_endings_this_system_has(self):
        # Windows ends a console program by its console's events, not by signals.
        Help = " ".join(self.Run("--help", Service=False).stdout.decode("utf-8").split())
        Windows = ["130 - прервано (Ctrl+C)", "131 - прервано (Ctrl+Break)",
                   "129 - консоль закрыта, сеанс завершён или Windows выключается"]
        Posix = ["130 - прервано (Ctrl-C)", "143 - остановлено (SIGTERM)",
                 "129 - терминал закрыт (SIGHUP)"]
        for Text in Windows if ON_WINDOWS else Posix:
            self.assertIn(Text, Help)
        for Text in (Posix if ON_WINDOWS else Windows) + (["SIG"] if ON_WINDOWS else []):
            self.assertNotIn(Text, Help)

    def test_version_long_and_short(self):
        for Flag in ("--version", "-V"):
            Result = self.Run(Flag, Service=False)
            self.assertEqual(Result.returncode, 0)
            self.assertEqual(Result.stdout.decode().strip(),
                             "orvella-cli " + os.environ.get("ORVELLA_VERSION", ""))

    def test_track_ranges_choose_each_track_once_in_the_order_asked(self):
        # Track 12 answers 404: an open end reaches it.
        Cases = [
            ("1-3,7,10-", [1, 2, 3, 7, 10, 11], 8),
            ("11-", [11], 8),
            ("2,1-2", [1, 2], 0),
            ("9-11,10", [9, 10, 11], 0),
        ]
        for Asked, Numbers, Status in Cases:
            with self.subTest(Asked):
                for Name in os.listdir(self.Folder):
                    os.remove(os.path.join(self.Folder, Name))
                Result = self.Run("get", "--track", Asked, self.Diary("melody"))
                self.assertEqual(Result.returncode, Status, Result.stderr.decode())
                self.assertEqual(self.Listing(), sorted(MELODY_FILES[N] for N in Numbers))

    def test_list_m3u_is_an_extended_playlist_in_utf8(self):
        for Locale in ("C.UTF-8", "C"):
            with self.subTest(Locale):
                Result = self.Run("list", "--m3u", self.Diary("solo"), self.Diary("melody"),
                                  Locale=Locale)
                self.assertEqual(Result.returncode, 0, Result.stderr.decode())
                Expected = "#EXTM3U\n#EXTINF:-1,Скрипач - Одинокая скрипка\n" \
                    f"{self.Base}/music/13.mp3\n" + "".join(
                        f"#EXTINF:-1,{Uploader} - {Title}\n{self.Base}/music/{File}.mp3\n"
                        for _, Uploader, Title, File in MELODY)
                self.assertEqual(Result.stdout, Expected.encode("utf-8"))

    def test_failed_search_exits_1_before_any_download(self):
        Result = self.Run("get", "--all", self.Diary("nomarker"))
        self.assertEqual(Result.returncode, 1)
        Lines = Result.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(Lines), 3)  # and the summary
        self.assertEqual(Lines[:2], [GENERIC_FAILURE, NOT_A_DIARY])
        self.assertEqual(self.Listing(), [])


class TCancelTest(TCLITestCase):
    @unittest.skipIf(ON_WINDOWS, WINE_PTY)
    def test_interrupt_during_the_slow_track_removes_its_temporary_file(self):
        # stderr is a terminal here, so the live progress lines show too.
        Master, Slave = pty.openpty()
        Child = subprocess.Popen(
            [CLI, "--service", self.Base, "get", "--track", f"{THROTTLED},1", "-j", "1",
             self.Diary("melody")],
            cwd=self.Folder, env=ChildEnvironment(), stdout=subprocess.PIPE, stderr=Slave)
        os.close(Slave)
        Screen = ReadAll(Master)
        try:
            # The throttled track is under way once its temporary file shows
            # and its progress line has a percentage.
            Deadline = time.monotonic() + 10
            while not (any(Name.endswith(".part") for Name in os.listdir(self.Folder))
                       and re.search(rb"\d+%", Screen.Data)):
                self.assertIsNone(Child.poll(), "ended before the transfer began")
                self.assertLess(time.monotonic(), Deadline, "no transfer began")
                time.sleep(0.05)
            Child.send_signal(signal.SIGINT)
            Output = Child.communicate(timeout=10)[0]
        finally:
            if Child.poll() is None:
                Child.kill()
                Child.wait()
            Screen.join(timeout=10)
            os.close(Master)
        self.assertEqual(Child.returncode, 130)
        self.assertEqual(Output, b"")
        # Track 1 was queued behind it and never starts.
        self.assertEqual(self.Listing(), [])
        Text = Screen.Data.decode("utf-8")
        self.assertRegex(Text, r"Долгая дорога\.mp3  [\d,]+ (Б|КБ) из [\d,]+ КБ  \d+%")
        self.assertIn("\x1b[1F\x1b[J", Text)  # redrawn in place
        self.assertIn("Прерван: Долгая дорога.mp3", Text)
        self.assertIn("Загружено: 0, пропущено: 0, с ошибкой: 0, прервано: 1, не начато: 1.", Text)
        self.assertIn("Загрузка прервана.", Text)


class TDuplicateNamesTest(TServiceTestCase):
    """A service of our own whose playlist repeats titles."""

    TITLES = ["Эхо", "Эхо", "Дождь?", "Эхо", "Дождь*"]
    NAMES = ["Эхо.mp3", "Эхо (2).mp3", "Дождь_.mp3", "Эхо (3).mp3", "Дождь_ (2).mp3"]

    @classmethod
    def StartService(cls):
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

        return TLocalServer(THandler)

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


class TScriptedService:
    """A service of our own: /diary/NAME pages, each with its journal, whose
    playlists list (uploader, title, file path) tracks; Files maps a path to
    a function that answers it (given the handler) in place of anything
    else there, Requests records every request line and its Range header."""

    def __init__(self, Diaries, Files=None):
        Service = self
        self.Files = dict(Files or {})
        self.Requests = []
        self.Lock = threading.Lock()

        class THandler(BaseHTTPRequestHandler):
            def do_GET(self):
                with Service.Lock:
                    Service.Requests.append((self.path, self.headers.get("Range")))
                Base = f"http://127.0.0.1:{self.server.server_port}"
                Journals = {f"/playlist.php?journalid={70 + I}": Tracks
                            for I, Tracks in enumerate(Diaries.values())}
                if self.path in Service.Files:
                    Service.Files[self.path](self)
                elif self.path.startswith("/diary/") and self.path[7:] in Diaries:
                    Journal = 70 + list(Diaries).index(self.path[7:])
                    Answer(self, f'<img src="/c.gif?click;dnevnik_{Journal}" alt="">\r\n'.encode())
                elif self.path in Journals:
                    Body = b"".join(b'<track artist="[' + Raw(Uploader) + b']" title="' +
                                    Raw(Title) + b'" file="' + f"{Base}{File}".encode() + b'"/>\r\n'
                                    for Uploader, Title, File in Journals[self.path])
                    Answer(self, Body)
                else:
                    self.send_error(404)

            def log_message(self, *_):
                pass

        self.Server = TLocalServer(THandler)
        self.Base = self.Server.Base

    def Paths(self):
        with self.Lock:
            return [Path for Path, _ in self.Requests]

    def Stop(self):
        self.Server.Stop()


def Raw(Text):
    return Text if isinstance(Text, bytes) else Text.encode("cp1251")


def Answer(Handler, Body, Status=200, Length=True, Headers=()):
    Handler.send_response(Status)
    if Length:
        Handler.send_header("Content-Length", str(len(Body)))
    for Name, Value in Headers:
        Handler.send_header(Name, Value)
    Handler.end_headers()
    Handler.wfile.write(Body)


def AnswerRange(Handler, Body, HonourRange=True, Headers=()):
    """From the asked offset with 206 when Range asks for one, else the whole
    body; Headers go with either."""
    Match = re.fullmatch(r"bytes=(\d+)-", Handler.headers.get("Range") or "")
    if Match and HonourRange:
        Start = int(Match.group(1))
        Answer(Handler, Body[Start:], 206, Headers=[*Headers, (
            "Content-Range", f"bytes {Start}-{len(Body) - 1}/{len(Body)}")])
    else:
        Answer(Handler, Body, Headers=Headers)


def Serve(Body):
    return lambda Handler: Answer(Handler, Body)


def CutThenRange(Body, HonourRange=True):
    """The first answer breaks off halfway; later ones honour Range (or not)."""
    State = {"Calls": 0}

    def Handle(Handler):
        State["Calls"] += 1
        if State["Calls"] == 1:
            Handler.send_response(200)
            Handler.send_header("Content-Length", str(len(Body)))
            Handler.end_headers()
            Handler.wfile.write(Body[:len(Body) // 2])
            Handler.wfile.flush()
            Handler.close_connection = True
        else:
            AnswerRange(Handler, Body, HonourRange)
    return Handle


def FailTwice(Body, Status=503):
    State = {"Calls": 0}

    def Handle(Handler):
        State["Calls"] += 1
        if State["Calls"] <= 2:
            Answer(Handler, b"busy", Status)
        else:
            Answer(Handler, Body)
    return Handle


def Trickle(Body, Pause=0.05, Piece=1024):
    """Sends the body slowly; a test that interrupts it never waits it out."""
    def Handle(Handler):
        Handler.send_response(200)
        Handler.send_header("Content-Length", str(len(Body)))
        Handler.end_headers()
        try:
            for Start in range(0, len(Body), Piece):
                Handler.wfile.write(Body[Start:Start + Piece])
                Handler.wfile.flush()
                time.sleep(Pause)
        except OSError:
            pass
    return Handle


def Payload(Size, Seed=1):
    return bytes((I * 31 + Seed) % 251 for I in range(Size))


class TScriptedTestCase(TServiceTestCase):
    DIARIES = {}
    FILES = {}

    @classmethod
    def StartService(cls):
        return TScriptedService(cls.DIARIES, cls.FILES)

    def Run(self, *Arguments, Environment=None, Input=None):
        return subprocess.run([CLI, "--service", self.Base, *Arguments], cwd=self.Folder,
                              env=Environment or ChildEnvironment(), capture_output=True,
                              timeout=RUN_TIMEOUT, input=Input)

    def Tree(self):
        Found = {}
        for Root, _, Files in os.walk(self.Folder):
            for Name in Files:
                Path = os.path.join(Root, Name)
                with open(Path, "rb") as File:
                    Found[os.path.relpath(Path, self.Folder)] = File.read()
        return Found


class TTemplateTest(TScriptedTestCase):
    DIARIES = {
        "echo": [("Эхо", "Эхо", "/f/1.mp3"), ("Эхо", "Эхо", "/f/2.mp3"),
                 ("Кот/Баюн", "Дождь?", "/f/3.mp3"), ("Эхо", "..", "/f/4.mp3")],
        "other": [("Лис", "Эхо", "/f/5.mp3")],
        "part": [("Эхо", "x.part", "/f/6.mp3"), ("Эхо", "x", "/f/7.mp3")],
    }
    FILES = {f"/f/{N}.mp3": Serve(f"track {N}".encode()) for N in range(1, 8)}

    def test_fields_cleaning_subfolders_and_collisions(self):
        Cases = [
            ("{title}.mp3", ["echo"],
             {"Эхо.mp3": 1, "Эхо (2).mp3": 2, "Дождь_.mp3": 3, "_..mp3": 4}),
            ("{n} {title}.mp3", ["echo"],
             {"1 Эхо.mp3": 1, "2 Эхо.mp3": 2, "3 Дождь_.mp3": 3, "4 _..mp3": 4}),
            ("{uploader}/{title}.mp3", ["echo"],
             {"Эхо/Эхо.mp3": 1, "Эхо/Эхо (2).mp3": 2, "Кот_Баюн/Дождь_.mp3": 3,
              "Эхо/_..mp3": 4}),
            ("{journal}/{n}.mp3", ["echo", "other"],
             {"70/1.mp3": 1, "70/2.mp3": 2, "70/3.mp3": 3, "70/4.mp3": 4, "71/1.mp3": 5}),
            ("{title}.mp3", ["other", "echo"],
             {"Эхо.mp3": 5, "Эхо (2).mp3": 1, "Эхо (3).mp3": 2, "Дождь_.mp3": 3, "_..mp3": 4}),
        ]
        for Template, Diaries, Expected in Cases:
            with self.subTest(Template=Template, Diaries=Diaries):
                shutil.rmtree(os.path.join(self.Folder, "out"), ignore_errors=True)
                Result = self.Run("get", "-P", "out", "-o", Template,
                                  *[self.Diary(Name) for Name in Diaries])
                self.assertEqual(Result.returncode, 0, Result.stderr.decode())
                self.assertEqual(self.Tree(), {os.path.join("out", Name): f"track {N}".encode()
                                               for Name, N in Expected.items()})

    def test_a_title_of_dots_names_a_file_inside_the_folder(self):
        Result = self.Run("get", "-P", "a/b", "-o", "{title}", self.Diary("echo"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        # ".." cleans to "_." and its last dot, which Windows would drop, to "__".
        self.assertEqual(sorted(self.Tree()), ["a/b/__", "a/b/Дождь_", "a/b/Эхо", "a/b/Эхо (2)"])


    def test_continue_never_takes_another_tracks_file_for_its_partial_file(self):
        # One run after another: the track "x" finds no "x.part" of the track "x.part".
        Result = self.Run("get", "-o", "{title}", "--track", "1", self.Diary("part"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"x.part_": b"track 6"})
        Result = self.Run("get", "-c", "-o", "{title}", "--track", "2", self.Diary("part"))
        Errors = Result.stderr.decode()
        self.assertEqual(Result.returncode, 0, Errors)
        self.assertNotIn("Докачивается", Errors)
        self.assertEqual(self.Tree(), {"x.part_": b"track 6", "x": b"track 7"})
        # Both in one run: each track saved, none skipped.
        for Name in os.listdir(self.Folder):
            os.remove(os.path.join(self.Folder, Name))
        Result = self.Run("get", "-c", "-o", "{title}", self.Diary("part"))
        Errors = Result.stderr.decode()
        self.assertEqual(Result.returncode, 0, Errors)
        self.assertNotIn("Пропущен", Errors)
        self.assertEqual(self.Tree(), {"x.part_": b"track 6", "x": b"track 7"})


class TStreamsTest(TScriptedTestCase):
    DIARIES = {"slow": [("Эхо", "Очень длинное название композиции, которое не влезет в "
                                  "узкий терминал никак", "/slow.mp3"),
                        ("Эхо", "Вторая", "/fast.mp3")]}
    FILES = {"/slow.mp3": Trickle(Payload(40 * 1024), Pause=0.04), "/fast.mp3": Serve(b"fast")}

    def GetOnATerminal(self, Columns):
        """get of the slow diary with stderr on a pseudo-terminal Columns wide
        and stdout piped: what the terminal showed, once it succeeded with
        nothing on stdout."""
        Master, Slave = pty.openpty()
        fcntl.ioctl(Slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, Columns, 0, 0))
        Child = subprocess.Popen([CLI, "--service", self.Base, "get", "-j", "2",
                                  self.Diary("slow")], cwd=self.Folder, env=ChildEnvironment(),
                                 stdout=subprocess.PIPE, stderr=Slave)
        os.close(Slave)
        Screen = ReadAll(Master)
        Output = Child.communicate(timeout=RUN_TIMEOUT)[0]
        Screen.join(timeout=10)
        os.close(Master)
        self.assertEqual(Child.returncode, 0)
        self.assertEqual(Output, b"")
        return Screen.Data.decode("utf-8")

    @unittest.skipIf(ON_WINDOWS, WINE_PTY)
    def test_progress_on_a_terminal_stderr_while_stdout_is_piped(self):
        Text = self.GetOnATerminal(Columns=40)
        self.assertRegex(Text, r"\d+%")
        self.assertIn("…", Text)
        self.assertIn("\x1b[J", Text)
        Progress = [Line for Line in re.split(r"\x1b\[\d*[FJ]|\r?\n", Text) if "%" in Line]
        self.assertNotEqual(Progress, [])
        for Line in Progress:
            self.assertLessEqual(len(Line), 40, Line)
        self.assertIn("Загружено: 2, пропущено: 0, с ошибкой: 0.", Text)

    @unittest.skipUnless(ON_WINDOWS, "wine's console takes the escape-sequence mode and "
                                     "prints the sequences; a Linux terminal acts on them")
    def test_a_console_that_prints_sequences_gets_a_line_a_file(self):
        # Wine makes a console of the pseudo-terminal and puts its own
        # sequences around each line it passes on; the program's are the ones
        # that move the cursor up or clear the screen below it. Wide: wine
        # wraps each line at the width.
        Text = self.GetOnATerminal(Columns=200)
        self.assertNotRegex(Text, r"\x1b\[\d*[FJ]")
        self.assertNotIn("[?25h", re.sub(r"\x1b\[\?25[hl]", "", Text))
        self.assertNotRegex(Text, r"\d+%")
        Lines = [Line for Line in re.sub(r"\x1b\[[?\d;]*[A-Za-z]", "", Text).splitlines()
                 if Line.strip()]
        self.assertEqual(sorted(Line.strip() for Line in Lines[:2]),
                         ["Загружен: Вторая.mp3 (4 Б)",
                          "Загружен: Очень длинное название композиции, которое не влезет в "
                          "узкий терминал никак.mp3 (40,0 КБ)"])
        self.assertEqual([Line.strip() for Line in Lines[2:]],
                         ["Загружено: 2, пропущено: 0, с ошибкой: 0."])

    def test_piped_stderr_gets_plain_lines_and_quiet_only_errors(self):
        Result = self.Run("get", self.Diary("slow"))
        self.assertEqual(Result.returncode, 0)
        self.assertEqual(Result.stdout, b"")
        Lines = Result.stderr.decode("utf-8").splitlines()
        self.assertNotIn("\x1b", "".join(Lines))
        self.assertEqual(sorted(Lines[:2]), ["Загружен: Вторая.mp3 (4 Б)",
                                             "Загружен: Очень длинное название композиции, "
                                             "которое не влезет в узкий терминал никак.mp3 "
                                             "(40,0 КБ)"])
        self.assertEqual(Lines[2:], ["Загружено: 2, пропущено: 0, с ошибкой: 0."])
        Result = self.Run("get", "-q", "--overwrite", self.Diary("slow"))
        self.assertEqual((Result.returncode, Result.stdout, Result.stderr), (0, b"", b""))


class TControlsTest(TScriptedTestCase):
    # Window title, screen clear, clipboard write, backspace, bell, DEL and a C1 CSI.
    HOSTILE = b"A\x1b]0;pwned\x07B\x1b[2J\x1b]52;c;ZXZpbA==\x07C\x08\x08D\x7fE\x98F"
    DIARIES = {"evil": [(HOSTILE, HOSTILE + b"\tT", "/f/" + "x\x1b[31m.mp3")]}

    def AssertNoControls(self, Data, Allowed=b"\n"):
        for Byte in Data:
            if Byte < 0x20 or Byte == 0x7F:
                self.assertIn(bytes([Byte]), Allowed, Data)
        self.assertIsNone(re.search(rb"\xc2[\x80-\x9f]", Data), Data)

    def test_list_tsv_and_json_write_no_control_to_the_terminal(self):
        for Format in ([], ["--tsv"], ["--json"]):
            with self.subTest(Format=Format):
                Result = self.Run("list", *Format, self.Diary("evil"))
                self.assertEqual(Result.returncode, 0, Result.stderr.decode())
                self.AssertNoControls(Result.stdout, b"\n\t" if Format == ["--tsv"] else b"\n")
                self.assertIn("pwned", Result.stdout.decode("utf-8"))
        Result = self.Run("list", "--tsv", self.Diary("evil"))
        self.assertEqual(len(Result.stdout.decode().rstrip("\n").split("\t")), 5)
        Record = json.loads(self.Run("list", "--json", self.Diary("evil")).stdout)
        self.assertEqual(sorted(Record), ["diary", "n", "title", "uploader", "uploader_url", "url"])
        self.assertTrue(Record["title"].startswith("A\x1b]0;pwned\x07B\x1b[2J"))
        self.assertTrue(Record["title"].endswith("\x7fE\x98F\tT"))

    def test_failure_lines_of_get_write_no_control_either(self):
        Result = self.Run("get", self.Diary("evil"))
        self.assertEqual(Result.returncode, 8)
        self.AssertNoControls(Result.stderr)
        self.assertIn("Не загружен:", Result.stderr.decode())

    def test_json_is_utf8_whatever_the_locale(self):
        Result = self.Run("list", "--json", self.Diary("evil"), Environment=ChildEnvironment("C"))
        self.assertIn("pwned", json.loads(Result.stdout.decode("utf-8"))["uploader"])


BIG = Payload(300 * 1024)
RESUMED = Payload(200 * 1024, Seed=7)


def CutThenIgnoringIfRange(First, Now, Validator):
    """The first answer, with ETag "v1", breaks off at 80,000 bytes; later ones
    send Now (206 from the offset Range asks, under Validator, whatever If-Range
    says; else 200) and note the If-Range they were sent."""
    State = {"Calls": 0, "IfRange": []}

    def Handle(Handler):
        State["Calls"] += 1
        if State["Calls"] == 1:
            Handler.send_response(200)
            Handler.send_header("Content-Length", str(len(First)))
            Handler.send_header("ETag", '"v1"')
            Handler.end_headers()
            Handler.wfile.write(First[:80000])
            Handler.wfile.flush()
            Handler.close_connection = True
            return
        State["IfRange"].append(Handler.headers.get("If-Range"))
        AnswerRange(Handler, Now, Headers=[("ETag", Validator)] if Validator else [])
    Handle.State = State
    return Handle


def NoLength(Body):
    """A body whose end is the connection's end: no length comes first."""
    def Handle(Handler):
        Handler.send_response(200)
        Handler.end_headers()
        Handler.wfile.write(Body)
    return Handle


def Stall(Body):
    """Sends half the body, then nothing until the client gives up."""
    def Handle(Handler):
        Handler.send_response(200)
        Handler.send_header("Content-Length", str(len(Body)))
        Handler.end_headers()
        try:
            Handler.wfile.write(Body[:len(Body) // 2])
            Handler.wfile.flush()
            time.sleep(30)
        except OSError:
            pass
    return Handle


class TNetworkTest(TScriptedTestCase):
    DIARIES = {
        "busy": [("Эхо", "Занято", "/busy.mp3")],
        "gone": [("Эхо", "Нет", "/gone.mp3")],
        "cut": [("Эхо", "Обрыв", "/cut.mp3")],
        "stubborn": [("Эхо", "Упрямый", "/stubborn.mp3")],
        "big": [("Эхо", "Большой", "/big.mp3")],
        "growing": [("Эхо", "Растущий", "/growing.mp3")],
        "small": [("Эхо", "Малый", "/small.mp3")],
        "stall": [("Эхо", "Тишина", "/stall.mp3")],
        "resume": [("Эхо", "Снова", "/resume.mp3")],
        "changed": [("Эхо", "Другой", "/changed.mp3")],
        "burst": [("Эхо", "Разом", "/burst.mp3")],
        "pause": [("Эхо", "Пауза", "/pause.mp3")],
    }
    FILES = {
        "/busy.mp3": FailTwice(b"finally"),
        "/big.mp3": Serve(BIG),
        "/growing.mp3": NoLength(BIG),
        "/small.mp3": Serve(b"small"),
        "/stall.mp3": Stall(BIG),
        "/burst.mp3": Serve(BIG[:110 * 1024]),
        "/pause.mp3": Stall(BIG[:40 * 1024]),
    }

    def setUp(self):
        super().setUp()
        # Each test gets fresh scripts, so a count of calls starts at zero.
        self.Service.Files["/busy.mp3"] = FailTwice(b"finally")
        self.Service.Files["/gone.mp3"] = FailTwice(b"never", Status=404)
        self.Service.Files["/cut.mp3"] = CutThenRange(RESUMED)
        self.Service.Files["/stubborn.mp3"] = CutThenRange(RESUMED, HonourRange=False)

    def Calls(self, Path):
        return sum(Seen == Path for Seen in self.Service.Paths())

    def test_transient_failures_are_retried_after_1_and_2_seconds_but_not_a_404(self):
        Before = self.Calls("/busy.mp3")
        Started = time.monotonic()
        Result = self.Run("get", self.Diary("busy"))
        Elapsed = time.monotonic() - Started
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Занято.mp3": b"finally"})
        self.assertEqual(self.Calls("/busy.mp3") - Before, 3)
        self.assertGreaterEqual(Elapsed, 3)
        Errors = Result.stderr.decode()
        self.assertIn("Повтор через 1 с (1 из 3): Занято.mp3: сервер ответил кодом 503", Errors)
        self.assertIn("Повтор через 2 с (2 из 3): Занято.mp3: сервер ответил кодом 503", Errors)

        Before = self.Calls("/gone.mp3")
        Result = self.Run("get", self.Diary("gone"))
        self.assertEqual(Result.returncode, 8)
        self.assertEqual(self.Calls("/gone.mp3") - Before, 1)
        self.assertNotIn("Повтор", Result.stderr.decode())

        self.Service.Files["/busy.mp3"] = FailTwice(b"finally")
        Result = self.Run("get", "--retries", "1", "--overwrite", self.Diary("busy"))
        self.assertEqual(Result.returncode, 8)
        self.assertIn("Занято.mp3: сервер ответил кодом 503", Result.stderr.decode())

    def test_continue_resumes_a_cut_body_with_range(self):
        Result = self.Run("get", "-c", "--retries", "0", self.Diary("cut"))
        self.assertEqual(Result.returncode, 4)
        self.assertEqual(self.Tree(), {"Обрыв.mp3.part": RESUMED[:len(RESUMED) // 2]})
        Result = self.Run("get", "-c", self.Diary("cut"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Обрыв.mp3": RESUMED})
        Ranges = [Range for Path, Range in self.Service.Requests if Path == "/cut.mp3"]
        self.assertEqual(Ranges[-2:], [None, f"bytes={len(RESUMED) // 2}-"])

    def test_continue_starts_over_when_the_server_ignores_range(self):
        Result = self.Run("get", "-c", self.Diary("stubborn"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Упрямый.mp3": RESUMED})
        Errors = Result.stderr.decode()
        self.assertIn("Повтор через 1 с", Errors)
        self.assertIn("Упрямый.mp3: сервер не продолжает загрузку: файл загружается заново\n",
                      Errors)

    def test_a_resume_says_when_the_server_starts_over(self):
        Kept = b"\0" * 1000
        Cases = [
            ("ignores Range", Serve(RESUMED), RESUMED, True),
            ("honours Range", RangeOnly(RESUMED), Kept + RESUMED[len(Kept):], False),
        ]
        for Name, Script, Expected, Told in Cases:
            with self.subTest(Name):
                self.Service.Files["/resume.mp3"] = Script
                with open(os.path.join(self.Folder, "Снова.mp3.part"), "wb") as Part:
                    Part.write(Kept)
                Result = self.Run("get", "-c", "--overwrite", self.Diary("resume"))
                Errors = Result.stderr.decode("utf-8")
                self.assertEqual(Result.returncode, 0, Errors)
                self.assertEqual(self.Tree(), {"Снова.mp3": Expected})
                self.assertEqual(self.Service.Requests[-1], ("/resume.mp3", "bytes=1000-"))
                self.assertIn("Докачивается: Снова.mp3 с 1000 Б", Errors)
                self.assertEqual("Снова.mp3: сервер не продолжает загрузку: файл загружается "
                                 "заново\n" in Errors, Told, Errors)

    def test_a_206_is_appended_only_under_the_validator_sent(self):
        Other = Payload(200 * 1024, Seed=9)
        Cases = [
            # The server ignores If-Range and sends the rest of a file that changed.
            ("another file", '"v2"', Other, Other, ['"v1"', None],
             "Другой.mp3: сервер не продолжает загрузку: файл загружается заново\n"),
            ("the same file", '"v1"', RESUMED, RESUMED, ['"v1"'], None),
            ("no validator", None, RESUMED, RESUMED, ['"v1"'],
             "Другой.mp3: нельзя проверить, не изменился ли файл на сервере\n"),
        ]
        # Each case: what the server sends later, the file saved, the If-Range of each
        # later request (none once the partial file started over), the line told.
        for Name, Validator, Now, Expected, IfRanges, Told in Cases:
            with self.subTest(Name):
                for Left in os.listdir(self.Folder):
                    os.remove(os.path.join(self.Folder, Left))
                Script = CutThenIgnoringIfRange(RESUMED, Now, Validator)
                self.Service.Files["/changed.mp3"] = Script
                Result = self.Run("get", "-c", "--retries", "0", self.Diary("changed"))
                self.assertEqual(Result.returncode, 4)
                self.assertEqual(self.Tree(), {"Другой.mp3.part": RESUMED[:80000],
                                               ".Другой.mp3.part.validator": b'"v1"\n'})
                Result = self.Run("get", "-c", self.Diary("changed"))
                Errors = Result.stderr.decode()
                self.assertEqual(Result.returncode, 0, Errors)
                self.assertEqual(self.Tree(), {"Другой.mp3": Expected})
                self.assertIn("Докачивается: Другой.mp3 с 78,1 КБ\n", Errors)
                self.assertEqual(Script.State["IfRange"], IfRanges)
                for Line in ("сервер не продолжает загрузку", "нельзя проверить"):
                    self.assertEqual(Line in Errors, Told is not None and Line in Told, Errors)
                if Told:
                    self.assertIn(Told, Errors)

    def test_without_continue_a_cut_body_leaves_nothing(self):
        Result = self.Run("get", "--retries", "0", self.Diary("cut"))
        self.assertEqual(Result.returncode, 4)
        self.assertEqual(self.Tree(), {})
        self.assertIn("Обрыв.mp3: передача прервана", Result.stderr.decode())

    def test_max_filesize_refuses_announced_and_growing_files_keeping_the_old_one(self):
        for Name, Diary in (("Большой.mp3", "big"), ("Растущий.mp3", "growing")):
            for Resume in ([], ["-c"]):
                with self.subTest(Diary=Diary, Resume=Resume):
                    Old = os.path.join(self.Folder, Name)
                    with open(Old, "wb") as File:
                        File.write(b"old")
                    Result = self.Run("get", "--overwrite", "--max-filesize", "100K", *Resume,
                                      self.Diary(Diary))
                    self.assertEqual(Result.returncode, 1)
                    # The announced size, or the bytes that came before the limit stopped them.
                    self.assertRegex(Result.stderr.decode(),
                                     f"  {Name}: файл больше допустимого размера "
                                     r"\(не меньше (300,0|1\d\d,\d) КБ при пределе 100,0 КБ\)\n")
                    self.assertEqual(self.Tree(), {Name: b"old"})
                    os.remove(Old)
        Result = self.Run("get", "--max-filesize", "1M", self.Diary("big"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Большой.mp3": BIG})

    def test_timeout_shortens_the_wait_for_a_silent_server(self):
        Started = time.monotonic()
        Result = self.Run("get", "--timeout", "1", "--retries", "0", self.Diary("stall"))
        self.assertEqual(Result.returncode, 4)
        self.assertLess(time.monotonic() - Started, 15)
        self.assertIn("Тишина.mp3: сервер не отвечает", Result.stderr.decode())
        self.assertEqual(self.Tree(), {})

    def test_a_rate_bound_holding_back_what_came_is_no_silent_server(self):
        # Sent at once; the bound takes 100 KB, holds back the rest for about
        # 4 s, twice the wait, then takes it.
        Result = self.Run("get", "--limit-rate", "25K", "--timeout", "2", "--retries", "0",
                          self.Diary("burst"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Разом.mp3": BIG[:110 * 1024]})
        os.remove(os.path.join(self.Folder, "Разом.mp3"))

        # Once what came is in, a server that sends nothing more is still silent.
        Result = self.Run("get", "--limit-rate", "50K", "--timeout", "1", "--retries", "0",
                          self.Diary("pause"))
        self.assertEqual(Result.returncode, 4)
        self.assertIn("Пауза.mp3: сервер не отвечает", Result.stderr.decode())
        self.assertEqual(self.Tree(), {})

def Redirect(Location):
    return lambda Handler: Answer(Handler, b"", 302, Headers=[("Location", Location)])


class TStatusTest(TScriptedTestCase):
    """The exit status tells the cause of the first failure; stderr names it."""
    DIARIES = {
        "fine": [("Эхо", "Есть", "/fine.mp3")],
        "gone": [("Эхо", "Нет", "/gone.mp3")],
        "refused": [("Эхо", "Отказ", "/refused.mp3")],
        "loop": [("Эхо", "Петля", "/loop.mp3")],
        "nested": [("Эхо", "Вложенный", "/fine.mp3")],
        "busy": [("Эхо", "Занят", "/fine.mp3")],
        "lost": [("Эхо", "Потерян", "/fine.mp3")],
    }
    FILES = {
        # the playlists of "busy" and "lost" (journals 75 and 76)
        "/playlist.php?journalid=75": lambda Handler: Answer(Handler, b"<html>busy</html>", 503),
        "/playlist.php?journalid=76": lambda Handler: Answer(Handler, b"<html>lost</html>", 404),
        "/fine.mp3": Serve(b"fine"),
        "/refused.mp3": Redirect("http://127.0.0.1:9/refused.mp3"),
        "/loop.mp3": Redirect("/loop.mp3"),
    }

    def test_each_cause_its_status_and_its_line(self):
        Cases = [
            ("all done", ["get", self.Diary("fine")], 0, "Загружено: 1, пропущено: 0, с ошибкой: 0."),
            ("the server answers 404", ["get", self.Diary("gone")], 8,
             "  Нет.mp3: сервер ответил кодом 404"),
            ("no connection", ["get", "--retries", "0", self.Diary("refused")], 4,
             "  Отказ.mp3: нет соединения с сервером"),
            ("too many redirects", ["get", self.Diary("loop")], 7,
             "  Петля.mp3: слишком много перенаправлений"),
            ("a file where a folder goes", ["get", "-o", "block/{title}.mp3",
                                            self.Diary("nested")], 3,
             "  block/Вложенный.mp3: не удаётся записать файл"),
            ("the diary page answers 404", ["list", self.Diary("nobody")], 8,
             "Страница дневника не получена: сервер ответил кодом 404"),
            ("a number past the playlist", ["get", "--track", "2", self.Diary("fine")], 2,
             "orvella-cli: --track: нет композиции 2, в дневнике одна композиция"),
            ("the first failure decides", ["get", "--retries", "0", self.Diary("gone"),
                                           self.Diary("refused")], 8,
             "  Отказ.mp3: нет соединения с сервером"),
            ("the first failure decides, the other way",
             ["get", "--retries", "0", self.Diary("refused"), self.Diary("gone")], 4,
             "  Нет.mp3: сервер ответил кодом 404"),
            ("-P names a file", ["get", "-P", "block", self.Diary("fine")], 2,
             "orvella-cli: -P: block - не папка"),
        ]
        with open(os.path.join(self.Folder, "block"), "wb") as File:
            File.write(b"a file")
        for Name, Arguments, Status, Line in Cases:
            with self.subTest(Name):
                for Made in set(os.listdir(self.Folder)) - {"block"}:
                    os.remove(os.path.join(self.Folder, Made))
                Result = self.Run(*Arguments)
                Lines = Result.stderr.decode("utf-8").splitlines()
                self.assertEqual(Result.returncode, Status, Lines)
                self.assertTrue(any(Seen.startswith(Line) for Seen in Lines), Lines)

    def test_a_playlist_reply_other_than_200_is_a_failed_search(self):
        for Diary, Status in (("busy", 503), ("lost", 404)):
            for Arguments in (["list", "--tsv"], ["get"]):
                with self.subTest(Diary=Diary, Command=Arguments[0]):
                    Result = self.Run(*Arguments, self.Diary(Diary))
                    self.assertEqual(Result.returncode, 8, Result.stderr.decode())
                    self.assertEqual(Result.stdout, b"")
                    self.assertEqual(Result.stderr.decode("utf-8").splitlines()[:2], [
                        GENERIC_FAILURE,
                        f"Плейлист дневника не получен: сервер ответил кодом {Status}"])
                    self.assertEqual(os.listdir(self.Folder), [])

    def test_a_full_stdout_fails_list_with_3(self):
        for Format in ([], ["--tsv"], ["--json"], ["--m3u"]):
            with self.subTest(Format=Format), open("/dev/full", "wb") as Full:
                Result = subprocess.run([CLI, "--service", self.Base, "list", *Format,
                                         self.Diary("fine")], stdout=Full, stderr=subprocess.PIPE,
                                        env=ChildEnvironment(), timeout=RUN_TIMEOUT)
                self.assertEqual(Result.returncode, 3)
                self.assertEqual(Result.stderr.decode("utf-8"),
                                 "orvella-cli: не удаётся записать в стандартный вывод: "
                                 "на диске нет места\n")

    def test_a_reader_that_goes_away_ends_the_printing_quietly(self):
        Result = subprocess.run(f"'{CLI}' --service {self.Base} list {self.Diary('fine')} "
                                f"{self.Diary('gone')} | head -c0; exit ${{PIPESTATUS[0]}}",
                                shell=True, executable="/bin/bash", capture_output=True,
                                env=ChildEnvironment(), timeout=RUN_TIMEOUT)
        self.assertEqual((Result.returncode, Result.stderr), (0, b""))

    def test_the_archive_and_the_batch_file_must_be_regular_files(self):
        Fifo = os.path.join(self.Folder, "fifo")
        os.mkfifo(Fifo)
        Cases = [
            (["get", "--download-archive", Fifo, self.Diary("fine")],
             f"orvella-cli: --download-archive: не удаётся открыть файл {Fifo}: "
             "не обычный файл (канал или устройство)"),
            (["get", "--download-archive", "/dev/zero", self.Diary("fine")],
             "orvella-cli: --download-archive: не удаётся открыть файл /dev/zero: "
             "не обычный файл (канал или устройство)"),
            (["list", "-a", Fifo],
             f"orvella-cli: --batch-file: не удаётся прочитать {Fifo}: "
             "не обычный файл (канал или устройство)"),
            (["list", "-a", self.Folder],
             f"orvella-cli: --batch-file: не удаётся прочитать {self.Folder}: это папка"),
        ]
        for Arguments, Line in Cases:
            with self.subTest(" ".join(Arguments)):
                Result = self.Run(*Arguments)
                self.assertEqual(Result.returncode, 2)
                self.assertEqual(Result.stderr.decode("utf-8"), Line + "\n")
                self.assertEqual(sorted(os.listdir(self.Folder)), ["fifo"])

    def test_an_archive_without_a_final_line_end_keeps_one_record_a_line(self):
        Archive = os.path.join(self.Folder, "seen.txt")
        with open(Archive, "wb") as File:
            File.write(b"http://elsewhere/a.mp3")
        Result = self.Run("get", "--download-archive", Archive, self.Diary("fine"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        with open(Archive, "rb") as File:
            self.assertEqual(File.read(), f"http://elsewhere/a.mp3\n{self.Base}/fine.mp3\n".encode())
        os.remove(os.path.join(self.Folder, "Есть.mp3"))
        Result = self.Run("get", "--download-archive", Archive, self.Diary("fine"))
        self.assertIn("Пропущен, уже в архиве: Есть.mp3", Result.stderr.decode())
        self.assertEqual(sorted(os.listdir(self.Folder)), ["seen.txt"])


class TMemoryTest(TServiceTestCase):
    """Four diaries whose playlists each fill the search's 64 MiB with about a
    million tracks; one track of each is fetched."""

    TRACKS = 960000

    @classmethod
    def StartService(cls):
        State = {}

        class THandler(BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/diary/"):
                    Answer(self, f'<img src="/c.gif?click;dnevnik_{self.path[7:]}">\r\n'.encode())
                elif self.path.startswith("/playlist.php"):
                    Answer(self, State["Playlist"])
                elif self.path == "/f.mp3":
                    Answer(self, b"x")
                else:
                    self.send_error(404)

            def log_message(self, *_):
                pass

        Server = TLocalServer(THandler)
        State["Playlist"] = (f'<track artist="[a]" title="t" file="{Server.Base}/f.mp3"/>\r\n'
                             .encode() * cls.TRACKS)
        return Server

    def test_a_batch_of_four_large_diaries_peaks_as_one(self):
        # Holding every diary's tracks before any download peaked at 1.9 GB
        # here, one such diary alone at 590 MB; one diary at a time, each
        # read from its page, about 200 MB.
        Child = subprocess.Popen([CLI, "--service", self.Base, "get", "-q", "--track", "1"] +
                                 [self.Diary(str(70 + I)) for I in range(4)],
                                 cwd=self.Folder, env=ChildEnvironment(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        Errors = Child.stderr.read()
        _, Status, Usage = os.wait4(Child.pid, 0)
        Child.returncode = os.waitstatus_to_exitcode(Status)
        self.assertEqual(Child.returncode, 0, Errors.decode())
        self.assertEqual(sorted(os.listdir(self.Folder)),
                         ["t (1920001).mp3", "t (2880001).mp3", "t (960001).mp3", "t.mp3"])
        # AddressSanitizer's shadow and quarantine are no figure of the program's.
        if "ASAN_OPTIONS" not in os.environ:
            self.assertLess(Usage.ru_maxrss * 1024, 400 * 2**20)


COMPLETION = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "..", "..", "packaging",
                          "completion", "orvella-cli")
MANUAL = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "..", "..", "packaging", "man",
                      "orvella-cli.1")


class TCompletionTest(unittest.TestCase):
    def test_a_template_with_spaces_completes_as_one_word(self):
        # A stand-in for bash-completion's _init_completion; each reply is
        # then read back as the shell would read it on the command line.
        Script = (
            '_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; '
            'prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }\n'
            f'source "{COMPLETION}"\n'
            'COMP_WORDS=(orvella-cli get -o "$1"); COMP_CWORD=3; _orvella_cli\n'
            'for Reply in "${COMPREPLY[@]}"; do eval "set -- $Reply"; echo "$#:$1"; done\n')
        for Typed, Words in (("{n", ["1:{n} {title}.mp3"]),
                             ("{j", ["1:{journal}/{n} {title}.mp3"]),
                             ("-", ["1:-"]),
                             ("", ["1:-", "1:{title}.mp3", "1:{n} {title}.mp3",
                                   "1:{uploader}/{title}.mp3", "1:{journal}/{n} {title}.mp3"])):
            with self.subTest(Typed):
                Result = subprocess.run(["bash", "-c", Script, "bash", Typed], capture_output=True,
                                        text=True, timeout=RUN_TIMEOUT)
                self.assertEqual(Result.returncode, 0, Result.stderr)
                self.assertEqual(Result.stdout.splitlines(), Words)

    def test_the_completion_and_the_manual_name_the_options_the_help_tells(self):
        # The helps come from the program's table of options; the completion
        # and the manual page are written beside it and must keep up.
        def Told(*Command):
            Help = subprocess.run([CLI, *Command, "--help"], capture_output=True,
                                  env=ChildEnvironment(), timeout=RUN_TIMEOUT).stdout.decode()
            return {Name for Pair in re.findall(r"^  (?:(-\w), |    )(--[a-z0-9-]+)", Help, re.M)
                    for Name in Pair if Name}

        def Offered(*Command):
            Script = ('_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; '
                      'prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); '
                      'cword=$COMP_CWORD; }\n'
                      f'source "{COMPLETION}"\n'
                      'COMP_WORDS=(orvella-cli "$@" -); COMP_CWORD=$(($# + 1)); _orvella_cli\n'
                      'printf "%s\\n" "${COMPREPLY[@]}"\n')
            Result = subprocess.run(["bash", "-c", Script, "bash", *Command], capture_output=True,
                                    text=True, timeout=RUN_TIMEOUT)
            self.assertEqual(Result.returncode, 0, Result.stderr)
            return set(Result.stdout.split())

        with open(MANUAL, encoding="utf-8") as Page:
            Lines = Page.read().splitlines()
        Described = {Name.replace("\\-", "-") for Head, Entry in zip(Lines, Lines[1:])
                     if Head == ".TP" for Name in re.findall(r"\\-\\-(?:[a-z0-9]|\\-)+", Entry)}
        Common = Told()
        self.assertIn("--batch-file", Common)
        self.assertLessEqual({Name for Name in Common if Name.startswith("--")}, Described)
        self.assertEqual(Offered(), Common)
        for Command in ("list", "get"):
            with self.subTest(Command):
                Own = Told(Command)
                self.assertLessEqual({Name for Name in Own if Name.startswith("--")}, Described)
                self.assertLessEqual(Own, Offered(Command))
                self.assertLessEqual(Offered(Command), Own | Common)


class TRecordingProxy:
    """An HTTP proxy on a free port that records each absolute address asked for."""

    def __init__(self):
        Proxy = self
        self.Seen = []

        class THandler(BaseHTTPRequestHandler):
            def do_GET(self):
                Proxy.Seen.append(self.path)
                Address = urllib.parse.urlsplit(self.path)
                Connection = http.client.HTTPConnection(Address.hostname, Address.port, timeout=10)
                Headers = {Name: Value for Name, Value in self.headers.items()
                           if Name.lower() not in ("proxy-connection", "connection")}
                Connection.request("GET", Address.path + (f"?{Address.query}" if Address.query else ""),
                                   headers=Headers)
                Reply = Connection.getresponse()
                Body = Reply.read()
                self.send_response(Reply.status)
                for Name, Value in Reply.getheaders():
                    if Name.lower() not in ("content-length", "connection", "transfer-encoding"):
                        self.send_header(Name, Value)
                self.send_header("Content-Length", str(len(Body)))
                self.end_headers()
                self.wfile.write(Body)

            def log_message(self, *_):
                pass

        self.Server = TLocalServer(THandler)
        self.URL = self.Server.Base

    def Stop(self):
        self.Server.Stop()


class TProxyTest(TScriptedTestCase):
    DIARIES = {"echo": [("Эхо", "Эхо", "/f/1.mp3")]}
    FILES = {"/f/1.mp3": Serve(b"through")}

    def test_proxy_option_and_environment_as_curl_reads_them(self):
        Proxy = TRecordingProxy()
        self.addCleanup(Proxy.Stop)
        Everything = [f"{self.Base}/diary/echo", f"{self.Base}/playlist.php?journalid=70",
                      f"{self.Base}/f/1.mp3"]
        Cases = [
            ("--proxy", ["--proxy", Proxy.URL], {}, Everything),
            ("http_proxy", [], {"http_proxy": Proxy.URL}, Everything),
            ("no_proxy", [], {"http_proxy": Proxy.URL, "no_proxy": "127.0.0.1"}, []),
            ("--proxy and no_proxy", ["--proxy", Proxy.URL], {"no_proxy": "127.0.0.1"}, []),
            ("https_proxy only", [], {"https_proxy": Proxy.URL}, []),
            ("--proxy empty", ["--proxy", ""], {"http_proxy": Proxy.URL}, []),
            ("none", [], {}, []),
        ]
        for Name, Options, Variables, Expected in Cases:
            with self.subTest(Name):
                Proxy.Seen.clear()
                Environment = ChildEnvironment()
                Environment.update(Variables)
                Result = self.Run("get", "--overwrite", *Options, self.Diary("echo"),
                                  Environment=Environment)
                self.assertEqual(Result.returncode, 0, Result.stderr.decode())
                self.assertEqual(self.Tree(), {"Эхо.mp3": b"through"})
                self.assertEqual(Proxy.Seen, Expected)


class TArchiveTest(TCLITestCase):
    def test_a_second_run_with_the_archive_downloads_nothing(self):
        # The line of the project's README, run twice.
        Command = ["get", self.Diary("melody"), self.Diary("solo"), "-P", "music", "-o",
                   "{n} {title}.mp3", "--download-archive", "seen.txt"]
        Result = self.Run(*Command)
        self.assertEqual(Result.returncode, 8)  # track 12 answers 404
        self.assertEqual(Result.stdout, b"")
        Music = os.path.join(self.Folder, "music")
        Names = sorted(os.listdir(Music))
        self.assertEqual(len(Names), 12)
        self.assertIn("05 Долгая дорога.mp3", Names)
        self.assertIn("1 Одинокая скрипка.mp3", Names)
        with open(os.path.join(self.Folder, "seen.txt")) as File:
            Seen = File.read().splitlines()
        self.assertEqual(sorted(Seen), sorted(
            [f"{self.Base}/music/{N:02}.mp3" for N in range(1, 12)] + [f"{self.Base}/music/13.mp3"]))
        for Name in Names:
            os.remove(os.path.join(Music, Name))

        Result = self.Run(*Command)
        self.assertEqual(Result.stdout, b"")
        self.assertEqual(os.listdir(Music), [])
        Errors = Result.stderr.decode()
        self.assertIn("Пропущен, уже в архиве: 05 Долгая дорога.mp3", Errors)
        self.assertIn("Загружено: 0, пропущено: 12, с ошибкой: 1.", Errors)

    def test_batch_file_with_comments_and_stdin_and_a_failing_diary(self):
        Batch = os.path.join(self.Folder, "list.txt")
        with open(Batch, "w") as File:
            File.write(f"# мои дневники\n\n{self.Diary('solo')}\n  {self.Diary('nomarker')}  \n")
        with open(Batch, "rb") as File:
            Lines = File.read()
        for Source, Input in ((Batch, None), ("-", Lines)):
            with self.subTest(Source):
                Result = subprocess.run(
                    [CLI, "--service", self.Base, "list", "--tsv", "-a", Source,
                     self.Diary("solo")], cwd=self.Folder, env=ChildEnvironment(),
                    capture_output=True, timeout=RUN_TIMEOUT, input=Input)
                self.assertEqual(Result.returncode, 1)
                Line = (f"1\tСкрипач\tОдинокая скрипка\t{self.Base}/music/13.mp3\t"
                        f"{self.Diary('solo')}\n")
                self.assertEqual(Result.stdout.decode(), Line * 2)
                self.assertEqual(Result.stderr.decode().splitlines(),
                                 [f"{self.Diary('nomarker')}: {GENERIC_FAILURE}", NOT_A_DIARY])


class TContinueCancelTest(TScriptedTestCase):
    DIARIES = {"slow": [("Эхо", "Медленная", "/slow.mp3")]}
    FILES = {}

    def Interrupt(self, *Options):
        self.Service.Files["/slow.mp3"] = Trickle(RESUMED, Pause=0.05, Piece=2048)
        # stderr is a terminal, so the live progress line tells what has come;
        # wine's console shows none, and there the partial file tells that
        # the body has begun (its bytes stay in the program's buffer).
        Master, Slave = pty.openpty()
        Child = subprocess.Popen([CLI, "--service", self.Base, "get", *Options,
                                  self.Diary("slow")], cwd=self.Folder, env=ChildEnvironment(),
                                 stdout=subprocess.PIPE, stderr=Slave)
        os.close(Slave)
        Screen = ReadAll(Master)

        def Came():
            if ON_WINDOWS:
                return any(Name.endswith(".part") for Name in os.listdir(self.Folder))
            return re.search(r"Медленная\.mp3  (?!0 Б)[\d,]+ (Б|КБ) из",
                             Screen.Data.decode("utf-8", "ignore"))
        try:
            # The body takes about five seconds: interrupted once some of it
            # has come.
            Deadline = time.monotonic() + 10
            while not Came():
                self.assertIsNone(Child.poll(), "ended before the transfer began")
                self.assertLess(time.monotonic(), Deadline, "no bytes came")
                time.sleep(0.05)
            Child.send_signal(signal.SIGINT)
            Child.communicate(timeout=10)
        finally:
            if Child.poll() is None:
                Child.kill()
                Child.wait()
            Screen.join(timeout=10)
            os.close(Master)
        Errors = Screen.Data.decode("utf-8")
        self.assertEqual(Child.returncode, 130)
        self.assertIn("Загружено: 0, пропущено: 0, с ошибкой: 0, прервано: 1.", Errors)
        return Errors

    def test_interrupt_without_continue_removes_the_part(self):
        self.Interrupt("--timeout", "5")
        self.assertEqual(self.Tree(), {})

    @unittest.skipIf(ON_WINDOWS, WINE_PTY)
    def test_interrupt_with_continue_keeps_the_part_and_the_next_run_completes_it(self):
        self.Interrupt("-c")
        Left = self.Tree()
        self.assertEqual(list(Left), ["Медленная.mp3.part"])
        Kept = Left["Медленная.mp3.part"]
        self.assertGreater(len(Kept), 0)
        self.assertEqual(Kept, RESUMED[:len(Kept)])
        self.Service.Files["/slow.mp3"] = RangeOnly(RESUMED)
        Result = self.Run("get", "-c", self.Diary("slow"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Медленная.mp3": RESUMED})
        self.assertEqual(self.Service.Requests[-1], ("/slow.mp3", f"bytes={len(Kept)}-"))


def RangeOnly(Body):
    """Honours Range from the first request on."""
    return lambda Handler: AnswerRange(Handler, Body)


class TReadAll(threading.Thread):
    def __init__(self, Descriptor):
        super().__init__(daemon=True)
        self.Descriptor = Descriptor
        self.Data = bytearray()
        self.start()

    def run(self):
        try:
            while Piece := os.read(self.Descriptor, 4096):
                self.Data.extend(Piece)
        except OSError:  # EIO once the child has gone
            pass


def ReadAll(Descriptor):
    return TReadAll(Descriptor)


def SendRaw(Reply):
    """Sends Reply's bytes as they stand and closes."""
    def Handle(Handler):
        Handler.wfile.write(Reply)
        Handler.close_connection = True
    return Handle


class TVerboseTest(TScriptedTestCase):
    """-v: the requests as sent, each status line and redirect as they came."""
    DIARIES = {"moved": [("Эхо", "Путь", "/f/a b.mp3")], "plain": [("Эхо", "Ровно", "/plain.mp3")],
               "interim": [("Эхо", "Хвост", "/sum.mp3")], "forged": [("Эхо", "Подлог", "/forged.mp3")]}
    CHUNKED = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n"
    FILES = {"/f/a%20b.mp3": Redirect("/real.mp3?x=\x1b[2J"),
             "/real.mp3?x=%1B[2J": Serve(b"moved body"),
             "/plain.mp3": Serve(Payload(150 * 1024)),
             "/sum.mp3": SendRaw(b"HTTP/1.1 100 Continue\r\n\r\n" + CHUNKED +
                                 b"X-Sum: 1\r\n\r\n"),
             "/forged.mp3": SendRaw(CHUNKED + b"HTTP/1.1 404 Forged: x\r\n\r\n")}

    def test_each_request_status_and_redirect_goes_to_stderr(self):
        Result = self.Run("get", "-v", "-q", self.Diary("moved"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Путь.mp3": b"moved body"})
        self.assertEqual(Result.stdout, b"")
        self.assertEqual(Result.stderr.decode("utf-8").splitlines(), [
            f"> GET {self.Base}/diary/moved HTTP/1.0",
            "< HTTP/1.0 200 OK",
            f"> GET {self.Base}/playlist.php?journalid=70 HTTP/1.0",
            "< HTTP/1.0 200 OK",
            f"> GET {self.Base}/f/a%20b.mp3 HTTP/1.0",
            "< HTTP/1.0 302 Found",
            "< Location: /real.mp3?x=\u241b[2J",
            f"> GET {self.Base}/real.mp3?x=%1B[2J HTTP/1.0",
            "< HTTP/1.0 200 OK",
        ])

    def test_list_traces_its_search_and_without_v_nothing_is_traced(self):
        Result = self.Run("list", "-v", self.Diary("plain"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual([Line for Line in Result.stderr.decode().splitlines()
                          if Line.startswith(">")],
                         [f"> GET {self.Base}/diary/plain HTTP/1.0",
                          f"> GET {self.Base}/playlist.php?journalid=71 HTTP/1.0"])
        self.assertIn(b"plain.mp3", Result.stdout)
        Result = self.Run("list", self.Diary("plain"))
        self.assertEqual(Result.stderr, b"")

    def test_one_status_line_a_reply_and_a_trailer_that_forges_one_is_refused(self):
        Cases = [
            ("interim", 0, {"Хвост.mp3": b"hello"},
             ["> GET {}/sum.mp3 HTTP/1.0", "< HTTP/1.1 100 Continue", "< HTTP/1.1 200 OK"]),
            ("forged", 7, {}, ["> GET {}/forged.mp3 HTTP/1.0", "< HTTP/1.1 200 OK",
                               "Не загружен: Подлог.mp3: сервер прислал неверный ответ"]),
        ]
        for Diary, Status, Files, Lines in Cases:
            with self.subTest(Diary):
                Result = self.Run("get", "-v", self.Diary(Diary))
                Errors = Result.stderr.decode("utf-8")
                self.assertEqual(Result.returncode, Status, Errors)
                self.assertEqual(self.Tree(), Files)
                for Name in Files:
                    os.remove(os.path.join(self.Folder, Name))
                Traced = Errors.splitlines()
                Start = Traced.index(Lines[0].format(self.Base))
                self.assertEqual(Traced[Start:Start + len(Lines)],
                                 [Lines[0].format(self.Base)] + Lines[1:])

    def test_a_rate_limited_download_brings_every_byte(self):
        Result = self.Run("get", "--limit-rate", "500K", "-v", self.Diary("plain"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        self.assertEqual(self.Tree(), {"Ровно.mp3": Payload(150 * 1024)})
        self.assertIn(f"> GET {self.Base}/plain.mp3 HTTP/1.0", Result.stderr.decode())


class TStdoutTest(TScriptedTestCase):
    """get -o -: the one track's body on stdout, as it comes, and what ends it."""
    LARGE = Payload(2 * 1024 * 1024, Seed=3)  # far more than a pipe and the writer hold
    DIARIES = {
        "cut": [("Эхо", "Обрыв", "/cut.mp3")],
        "busy": [("Эхо", "Занято", "/busy.mp3")],
        "large": [("Эхо", "Большой", "/large.mp3")],
    }
    FILES = {"/large.mp3": Serve(LARGE)}

    def setUp(self):
        super().setUp()
        self.Service.Files["/cut.mp3"] = CutThenRange(RESUMED)
        self.Service.Files["/busy.mp3"] = FailTwice(b"finally")

    def Calls(self, Path):
        return sum(Seen == Path for Seen in self.Service.Paths())

    @unittest.skipIf(ON_WINDOWS, WINE_PTY)
    def test_a_terminal_on_stdout_is_refused_before_any_request(self):
        Master, Slave = pty.openpty()
        Asked = len(self.Service.Paths())
        Child = subprocess.Popen([CLI, "--service", self.Base, "get", "-o", "-",
                                  self.Diary("large")], cwd=self.Folder, env=ChildEnvironment(),
                                 stdout=Slave, stderr=subprocess.PIPE)
        os.close(Slave)
        Screen = ReadAll(Master)
        Errors = Child.communicate(timeout=RUN_TIMEOUT)[1].decode("utf-8")
        Screen.join(timeout=10)
        os.close(Master)
        self.assertEqual(Child.returncode, 2, Errors)
        self.assertEqual(Screen.Data, b"")
        self.assertEqual(Errors, "orvella-cli: -o -: стандартный вывод - терминал; композицию - "
                                 "в файл (-o ФАЙЛ) или в канал (-o - | mpv -)\n")
        self.assertEqual(len(self.Service.Paths()), Asked)
        self.assertEqual(self.Tree(), {})

    def test_a_failure_before_the_body_is_retried_one_after_bytes_went_out_is_not(self):
        Before = self.Calls("/busy.mp3")
        Result = self.Run("get", "-o", "-", self.Diary("busy"))
        self.assertEqual((Result.returncode, Result.stdout), (0, b"finally"),
                         Result.stderr.decode())
        self.assertEqual(self.Calls("/busy.mp3") - Before, 3)

        # A second try would send the start again: what came stays out, and the status says so.
        Before = self.Calls("/cut.mp3")
        Result = self.Run("get", "-o", "-", self.Diary("cut"))
        self.assertEqual(Result.returncode, 4, Result.stderr.decode())
        self.assertEqual(Result.stdout, RESUMED[:len(RESUMED) // 2])
        self.assertEqual(self.Calls("/cut.mp3") - Before, 1)
        self.assertIn("  Обрыв: передача прервана", Result.stderr.decode())
        self.assertEqual(self.Tree(), {})

    def test_a_full_stdout_is_a_file_io_failure(self):
        with open("/dev/full", "wb") as Full:
            Result = subprocess.run([CLI, "--service", self.Base, "get", "-o", "-",
                                     self.Diary("large")], cwd=self.Folder, stdout=Full,
                                    stderr=subprocess.PIPE, env=ChildEnvironment(),
                                    timeout=RUN_TIMEOUT)
        Errors = Result.stderr.decode("utf-8")
        self.assertEqual(Result.returncode, 3, Errors)
        self.assertIn("  Большой: не удаётся записать в стандартный вывод: на диске нет места\n",
                      Errors)
        self.assertEqual(self.Tree(), {})

    def test_a_reader_that_goes_away_ends_the_body_quietly(self):
        Result = subprocess.run(f"'{CLI}' --service {self.Base} get -o - {self.Diary('large')} "
                                f"| head -c 10 >/dev/null; exit ${{PIPESTATUS[0]}}",
                                shell=True, executable="/bin/bash", cwd=self.Folder,
                                capture_output=True, env=ChildEnvironment(), timeout=RUN_TIMEOUT)
        Errors = Result.stderr.decode("utf-8")
        self.assertEqual(Result.returncode, 0, Errors)
        self.assertIn("Прерван: Большой\n", Errors)
        self.assertNotIn("Не загружен", Errors)
        self.assertTrue(Errors.endswith("с ошибкой: 0, прервано: 1.\n"), Errors)

    def test_the_archive_records_a_track_sent_whole_and_skips_it_next_time(self):
        Archive = os.path.join(self.Folder, "seen.txt")
        Result = self.Run("get", "-o", "-", "--download-archive", Archive, self.Diary("large"))
        self.assertEqual((Result.returncode, Result.stdout == self.LARGE), (0, True),
                         Result.stderr.decode())
        Result = self.Run("get", "-o", "-", "--download-archive", Archive, self.Diary("large"))
        self.assertEqual((Result.returncode, Result.stdout), (0, b""))
        self.assertIn("Пропущен, уже в архиве: Большой", Result.stderr.decode())
        self.assertEqual(self.Tree(), {"seen.txt": f"{self.Base}/large.mp3\n".encode()})



@unittest.skipIf(ON_WINDOWS, "a descriptor the Linux shell closed is wine's to map, "
                             "not one a Windows program meets")
class TClosedStreamsTest(TScriptedTestCase):
    """A standard stream closed when the program starts: no file of the
    program's takes its number, and what would use it fails with its cause."""
    BODY = Payload(200 * 1024, Seed=5)
    DIARIES = {"one": [("Эхо", "Один", "/one.mp3")]}
    FILES = {"/one.mp3": Serve(BODY)}
    CLOSED_STDOUT = "orvella-cli: не удаётся записать в стандартный вывод: вывод закрыт\n"

    def RunClosed(self, Arguments, Closing):
        return subprocess.run(f"'{CLI}' --service {self.Base} {Arguments} {Closing}", shell=True,
                              executable="/bin/bash", cwd=self.Folder, capture_output=True,
                              env=ChildEnvironment(), timeout=RUN_TIMEOUT)

    def test_a_closed_stdout_fails_list_and_o_dash_with_3_before_any_body(self):
        Cases = [
            ("get -o -", f"get -o - {self.Diary('one')}"),
            ("list", f"list {self.Diary('one')}"),
            ("list --m3u", f"list --m3u {self.Diary('one')}"),
        ]
        for Name, Arguments in Cases:
            with self.subTest(Name):
                Before = len(self.Service.Paths())
                Result = self.RunClosed(Arguments, ">&-")
                self.assertEqual(Result.returncode, 3, Result.stderr[:300])
                self.assertEqual(Result.stderr.decode("utf-8", "replace"), self.CLOSED_STDOUT)
                self.assertNotIn("/one.mp3", self.Service.Paths()[Before:])
                self.assertEqual(self.Tree(), {})

    def test_a_closed_stderr_leaves_the_saved_file_as_served(self):
        Archive = os.path.join(self.Folder, "seen.txt")
        Result = self.RunClosed(f"get -v --download-archive {Archive} {self.Diary('one')}", "2>&-")
        self.assertEqual(Result.returncode, 0)
        self.assertEqual(self.Tree(), {"Один.mp3": self.BODY,
                                       "seen.txt": f"{self.Base}/one.mp3\n".encode()})

    def test_a_closed_stdin_is_told_when_the_batch_file_is_read_from_it(self):
        Result = self.RunClosed("get --batch-file -", "<&-")
        self.assertEqual(Result.returncode, 2)
        self.assertEqual(Result.stderr.decode("utf-8"),
                         "orvella-cli: --batch-file: не удаётся прочитать -: ввод закрыт\n")


class TNetworkStartTest(TScriptedTestCase):
    """libcurl's global set-up failing: one line, status 1, and nothing asked of the service."""
    DIARIES = {"one": [("Эхо", "Один", "/one.mp3")]}

    @unittest.skipIf(ON_WINDOWS, "a library put before libcurl is the Linux loader's (LD_PRELOAD)")
    def test_a_network_layer_that_cannot_start_is_told_in_one_line_with_status_1(self):
        Environment = ChildEnvironment()
        Environment["LD_PRELOAD"] = os.environ["ORVELLA_CURL_INIT_FAILS"]
        # A sanitizer's run time would refuse to stand second in the loader's order.
        Environment["ASAN_OPTIONS"] = ":".join(
            filter(None, [Environment.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        for Command in ("list", "get"):
            with self.subTest(Command):
                Before = len(self.Service.Paths())
                Result = self.Run(Command, self.Diary("one"), Environment=Environment)
                self.assertEqual(Result.returncode, 1, Result.stderr[:300])
                self.assertEqual(Result.stderr.decode("utf-8"),
                                 "orvella-cli: сетевая библиотека не запустилась\n")
                self.assertEqual(Result.stdout, b"")
                self.assertEqual(self.Service.Paths()[Before:], [])
                self.assertEqual(self.Tree(), {})


def Id3v2End(Data):
    """Where the ID3v2 tag at the start of Data ends: its head's ten bytes and
    the size they give, seven bits a byte."""
    Size = 0
    for Byte in Data[6:10]:
        Size = (Size << 7) | (Byte & 0x7F)
    return 10 + Size


def ReadId3v23(Data):
    """The text frames of the ID3v2.3 tag at the start of Data, as text (a
    Latin-1 frame as "L:" and its bytes in hex), and the bytes after the tag."""
    if Data[:3] != b"ID3" or Data[3] != 3:
        return None, Data
    End = Id3v2End(Data)
    Frames, At = {}, 10
    while At + 10 <= End and Data[At] != 0:
        Id = Data[At:At + 4].decode("ascii")
        Length = int.from_bytes(Data[At + 4:At + 8], "big")
        Body = Data[At + 10:At + 10 + Length]
        if Id.startswith("T"):
            Frames[Id] = (Body[1:].decode("utf-16").rstrip("\0") if Body[0] == 1
                          else "L:" + Body[1:].hex())
        At += 10 + Length
    return Frames, Data[End:]


def AudioOf(Data):
    """What follows an ID3v2 tag: the sound and an ID3v1 tag, as the server sent them."""
    return Data[Id3v2End(Data):] if Data[:3] == b"ID3" else Data


class TEmbedMetadataTest(TCLITestCase):
    """get --embed-metadata on the stand-in's tracks: Windows-1251 tags
    repaired, missing titles filled, the sound as served."""

    def test_tags_are_repaired_and_filled_and_the_sound_is_as_served(self):
        Result = self.Run("get", "--embed-metadata", "--track", "2,7", self.Diary("melody"))
        self.assertEqual(Result.returncode, 0, Result.stderr.decode())
        for Number, Frames in ((2, {"TIT2": "Песня о ветре", "TPE1": "Лиса Алиса",
                                    "TALB": "Демо Orvella"}),
                               (7, {"TIT2": "Звёзды над Невой"})):
            with open(os.path.join(self.Folder, MELODY_FILES[Number]), "rb") as File:
                Written = File.read()
            with open(os.path.join(TRACKS, MELODY[Number - 1][3] + ".mp3"), "rb") as File:
                Served = File.read()
            Read, After = ReadId3v23(Written)
            self.assertEqual(Read, Frames, Number)
            self.assertEqual(After, AudioOf(Served), Number)

    def test_not_on_the_standard_output(self):
        Result = self.Run("get", "--embed-metadata", "-o", "-", "--track", "1",
                          self.Diary("melody"))
        self.assertEqual(Result.returncode, 2)
        self.assertEqual(Result.stderr.decode(),
                         "orvella-cli: -o - и --embed-metadata вместе нельзя: теги пишутся в "
                         "файл до того, как он получит имя\n")
        self.assertEqual(self.Listing(), [])


class TEmbedMetadataPageTest(TScriptedTestCase):
    """A file that is no MP3 is saved as it came, and one line says so."""
    PAGE = "<html><body>Файл удалён</body></html>".encode()
    DIARIES = {"page": [("Эхо", "Страница", "/page.mp3")]}
    FILES = {"/page.mp3": Serve(PAGE)}

    def test_a_page_is_saved_untouched_with_one_line(self):
        Result = self.Run("get", "--embed-metadata", self.Diary("page"))
        Output = Result.stderr.decode()
        self.assertEqual(Result.returncode, 0, Output)
        self.assertEqual(self.Tree(), {"Страница.mp3": self.PAGE})
        self.assertEqual(Output.count("Страница.mp3: не читается как MP3, теги не тронуты\n"), 1,
                         Output)


if __name__ == "__main__":
    unittest.main()
