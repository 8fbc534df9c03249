#!/usr/bin/env python3
"""Every way the desktop ends orvella-cli and the window, during downloads.

Each ending must leave the folder as it was before, plus complete files
only: no temporary file, no old file touched by a download that did not
finish. The environment names the programs (ORVELLA_CLI, and ORVELLA_WINDOW,
the window wired as the program is, with dialogs that answer at once).
"""

import os
import resource
import signal
import subprocess
import sys
import threading
import time
import unittest
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from childrun import ChildEnvironment, TLocalServer, TemporaryFolder  # noqa: E402

CLI = os.environ.get("ORVELLA_CLI", "orvella-cli")
WINDOW = os.environ.get("ORVELLA_WINDOW", "orvella_ending_driver")
TRACKS = 4
OLD_BYTES = b"the old track, kept by every ending"
NOTES = b"a file of the user's own"
FINITE_SIZE = 128 * 1024  # times the track number, so they end one by one
PIECE = 16 * 1024


def Body(Number, Size):
    Pattern = bytes((Number * 7 + I) % 251 for I in range(251))
    return (Pattern * (Size // len(Pattern) + 1))[:Size]


class TService:
    """Diary /diary/d with TRACKS tracks; their files trickle. Mode "endless"
    never ends a body, "finite" sends FINITE_SIZE bytes a track number,
    "gated" sends half and the rest once Gate is set."""

    def __init__(self):
        self.Mode = "endless"
        self.Gate = threading.Event()
        self.Halfway = threading.Event()
        Service = self

        class THandler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                Base = f"http://127.0.0.1:{self.server.server_port}"
                if self.path == "/diary/d":
                    self.Reply('<img src="/c.gif?click;dnevnik_77" alt="">\r\n'.encode("cp1251"))
                elif self.path == "/playlist.php?journalid=77":
                    self.Reply("".join(f'<track artist="[Автор]" title="Track {N}" '
                                       f'file="{Base}/music/{N}.mp3"/>\r\n'
                                       for N in range(1, TRACKS + 1)).encode("cp1251"))
                elif self.path.startswith("/music/"):
                    self.Track(int(self.path[7:].split(".")[0]))
                else:
                    self.send_error(404)

            def Reply(self, Bytes):
                self.send_response(200)
                self.send_header("Content-Length", str(len(Bytes)))
                self.end_headers()
                self.wfile.write(Bytes)

            def Track(self, Number):
                Mode = Service.Mode
                Size = 64 * 1024 * 1024 if Mode == "endless" else FINITE_SIZE * Number
                Data = Body(Number, Size)
                self.send_response(200)
                self.send_header("Content-Length", str(Size))
                self.end_headers()
                try:
                    if Mode == "gated":
                        self.wfile.write(Data[:Size // 2])
                        self.wfile.flush()
                        Service.Halfway.set()
                        Service.Gate.wait(30)
                        self.wfile.write(Data[Size // 2:])
                        return
                    Deadline = time.monotonic() + 30
                    for At in range(0, Size, PIECE):
                        if time.monotonic() > Deadline:
                            return
                        self.wfile.write(Data[At:At + PIECE])
                        self.wfile.flush()
                        time.sleep(0.05)
                except OSError:  # the client has gone
                    pass

            def log_message(self, *_):
                pass

        self.Server = TLocalServer(THandler)
        self.Base = self.Server.Base

    def Stop(self):
        self.Gate.set()
        self.Server.Stop()


def Environment():
    Result = ChildEnvironment()
    Result["QT_QPA_PLATFORM"] = "offscreen"
    return Result


class TEndingsTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.Service = TService()

    @classmethod
    def tearDownClass(cls):
        cls.Service.Stop()

    def setUp(self):
        self.Folder = TemporaryFolder(self, "orvella-endings-")
        self.Runtime = TemporaryFolder(self, "orvella-runtime-")
        os.chmod(self.Runtime, 0o700)
        self.Write("Track 1.mp3", OLD_BYTES)
        self.Write("notes.txt", NOTES)
        self.Before = self.Contents()

    def Write(self, Name, Bytes):
        with open(os.path.join(self.Folder, Name), "wb") as File:
            File.write(Bytes)

    def Contents(self):
        Found = {}
        for Name in os.listdir(self.Folder):
            with open(os.path.join(self.Folder, Name), "rb") as File:
                Found[Name] = File.read()
        return Found

    def Temporary(self):
        return [Name for Name in os.listdir(self.Folder) if Name.endswith(".part")]

    def Start(self, Program, Limit=None, Stdin=subprocess.DEVNULL, Merged=False):
        if Program == "terminal":
            Command = [CLI, "--service", self.Service.Base, "get", "--all", "--overwrite",
                       "-j", str(TRACKS), "-P", self.Folder, self.Service.Base + "/diary/d"]
        else:
            Command = [WINDOW, self.Service.Base, self.Service.Base + "/diary/d", self.Folder,
                       str(TRACKS)]
        Env = Environment()
        Env["XDG_RUNTIME_DIR"] = self.Runtime

        def Limited():
            if Limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (Limit, Limit))

        return subprocess.Popen(Command, env=Env, stdin=Stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT if Merged else subprocess.PIPE,
                                preexec_fn=Limited)

    def WaitForTransfers(self, Child):
        Deadline = time.monotonic() + 20
        while len(self.Temporary()) < TRACKS:
            self.assertIsNone(Child.poll(), Child.stderr.read().decode() if Child.poll() else "")
            self.assertLess(time.monotonic(), Deadline, "the downloads did not all begin")
            time.sleep(0.05)

    def Finish(self, Child):
        try:
            Output, Errors = Child.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            Child.kill()
            Child.communicate()
            self.fail("the program did not end")
        return (Output or b"").decode(errors="replace"), Errors.decode(errors="replace")

    def Complete(self):
        """The folder as before, the tracks' files replaced by whole bodies."""
        Expected = dict(self.Before)
        for N in range(1, TRACKS + 1):
            Expected[f"Track {N}.mp3"] = Body(N, FINITE_SIZE * N)
        return Expected

    # ---- The rows of the table.

    def EndBySignal(self, Program, Signal):
        self.Service.Mode = "endless"
        Child = self.Start(Program)
        self.WaitForTransfers(Child)
        Child.send_signal(Signal)
        _, Errors = self.Finish(Child)
        self.assertEqual(Child.returncode, 128 + Signal, Errors)
        self.assertEqual(self.Contents(), self.Before)
        self.assertNotIn("asked", Errors)
        self.assertNotIn("error:", Errors)

    def EndByClosedPipe(self, Program):
        self.Service.Mode = "finite"
        # The terminal program's lines go to stderr: the pipe takes both, as `2>&1 | head -n1`.
        Child = self.Start(Program, Merged=Program == "terminal")
        # The reader takes one line and goes, as `| head -n1` does.
        First = Child.stdout.readline()
        self.assertTrue(First, Child.stderr.read().decode() if Child.stderr else "")
        Child.stdout.close()
        try:
            Errors = Child.stderr.read().decode() if Child.stderr else ""
            Child.wait(timeout=30)
        except subprocess.TimeoutExpired:
            Child.kill()
            Child.wait()
            self.fail("the program did not end")
        # The downloads went on to their end; only the printing was lost.
        self.assertEqual(Child.returncode, 0, Errors)
        self.assertEqual(self.Contents(), self.Complete())

    def EndByFileSizeLimit(self, Program):
        self.Service.Mode = "finite"
        Child = self.Start(Program, Limit=64 * 1024)
        Output, Errors = self.Finish(Child)
        # A write refused by the limit is the terminal's file I/O status.
        self.assertEqual(Child.returncode, 3 if Program == "terminal" else 0, Errors)
        self.assertEqual((Output + Errors).count("файл слишком велик"),
                         TRACKS + (1 if Program == "terminal" else 0) * TRACKS, Output + Errors)
        self.assertEqual(self.Contents(), self.Before)


class TEndingRows:
    """The endings both programs meet, for the one PROGRAM names."""

    def test_sigint(self):
        self.EndBySignal(self.PROGRAM, signal.SIGINT)

    def test_sigterm(self):
        self.EndBySignal(self.PROGRAM, signal.SIGTERM)

    def test_sighup(self):
        self.EndBySignal(self.PROGRAM, signal.SIGHUP)

    # Ctrl-\\, and the signals whose default is to end a program without a word.
    def test_sigquit(self):
        self.EndBySignal(self.PROGRAM, signal.SIGQUIT)

    def test_sigusr1(self):
        self.EndBySignal(self.PROGRAM, signal.SIGUSR1)

    def test_sigusr2(self):
        self.EndBySignal(self.PROGRAM, signal.SIGUSR2)

    def test_sigalrm(self):
        self.EndBySignal(self.PROGRAM, signal.SIGALRM)

    def test_closed_pipe(self):
        self.EndByClosedPipe(self.PROGRAM)

    def test_file_size_limit(self):
        self.EndByFileSizeLimit(self.PROGRAM)


class TTerminalEndingsTest(TEndingRows, TEndingsTestCase):
    PROGRAM = "terminal"


class TWindowEndingsTest(TEndingRows, TEndingsTestCase):
    PROGRAM = "window"
    def test_session_quit(self):
        self.Service.Mode = "endless"
        Child = self.Start("window", Stdin=subprocess.PIPE)
        self.WaitForTransfers(Child)
        Child.stdin.write(b"quit\n")
        Child.stdin.flush()
        _, Errors = self.Finish(Child)
        self.assertEqual(Child.returncode, 0, Errors)
        self.assertEqual(self.Contents(), self.Before)
        self.assertNotIn("asked", Errors)


class TNameTakenTest(TEndingsTestCase):
    def test_a_file_made_during_the_download_is_kept_and_the_track_skipped(self):
        self.Service.Mode = "gated"
        self.Service.Gate.clear()
        self.Service.Halfway.clear()
        Env = Environment()
        Child = subprocess.Popen(
            [CLI, "--service", self.Service.Base, "get", "--track", "2", "-P", self.Folder,
             self.Service.Base + "/diary/d"],
            env=Env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            self.assertTrue(self.Service.Halfway.wait(20), "the download did not begin")
            self.Write("Track 2.mp3", b"made by the user meanwhile")
        finally:
            self.Service.Gate.set()
        Output, Errors = self.Finish(Child)
        self.assertEqual(Child.returncode, 0, Errors)
        self.assertEqual(Output, "")
        self.assertIn("Пропущен, имя занято: Track 2.mp3", Errors)
        self.assertIn("Загружено: 0, пропущено: 1, с ошибкой: 0.", Errors)
        Expected = dict(self.Before)
        Expected["Track 2.mp3"] = b"made by the user meanwhile"
        self.assertEqual(self.Contents(), Expected)


if __name__ == "__main__":
    unittest.main()
