#!/usr/bin/env python3
"""Stand-in for the blog service, on loopback only.

Serves demo diary pages with the journal marker, the playlist request with its
302, the playlists in Windows-1251, the MP3 files from tracks/ and the
uploader's diary page. Python 3.11 standard library only.
"""

import argparse
import email.utils
import html
import os
import re
import secrets
import signal
import socketserver
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote_to_bytes

TRACKS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tracks")
CODEPAGE = "cp1251"
COOKIE_NAME = "orvella_session"

# Track 5 trickles out over about five seconds; track 12 has no file (404).
THROTTLED_TRACK = "05"
THROTTLE_PIECES = 50
THROTTLE_PAUSE = 0.1


class TDiary:
    def __init__(self, Path, Name, Journal, Tracks, About):
        self.Path = Path
        self.Name = Name
        self.Journal = Journal  # None: the page carries no journal marker
        self.Tracks = Tracks  # (file number, uploader, title as written in the playlist)
        self.About = About


DIARIES = [
    TDiary("/diary/melody", "Мелодия", "1001", [
        ("01", "Снегирь", "Утренний туман"),
        ("02", "Лиса Алиса", "Песня о ветре"),
        ("03", "Маргарита", "Вальс &quot;Осенний сон&quot;"),
        ("04", "Кот_Баюн", "Rock & Roll на крыше"),
        ("05", "Снегирь", "Долгая дорога"),
        ("06", "Ёжик в тумане", "Колыбельная"),
        ("07", "Маргарита", "Звёзды над Невой"),
        ("08", "Дядя Фёдор", "Старый трамвай"),
        ("09", "Лиса Алиса", "Ноктюрн №3"),
        ("10", "Кот_Баюн", "Летний дождь"),
        ("11", "Снегирь", "Тишина перед грозой"),
        ("12", "Маргарита", "Последний аккорд"),
    ], "Музыкальный дневник: двенадцать композиций от друзей сообщества."),
    TDiary("/diary/silence", "Тишина", "1002", [],
           "Дневник без музыки: здесь только записи."),
    TDiary("/diary/nomarker", "Объявления", None, [],
           "Страница объявлений, у неё нет счётчика дневника."),
    TDiary("/diary/solo", "Соло", "1003", [
        ("13", "Скрипач", "Одинокая скрипка"),
    ], "Дневник с одной-единственной композицией."),
]
DIARY_BY_PATH = {Diary.Path: Diary for Diary in DIARIES}
DIARY_BY_JOURNAL = {Diary.Journal: Diary for Diary in DIARIES if Diary.Journal}

# A Host header is echoed into addresses only when it looks like host[:port].
HOST_PATTERN = re.compile(r"^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?$")

PIXEL_GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04"
             b"\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")


def DiaryPage(Diary):
    Lines = [
        '<!DOCTYPE html>',
        '<html lang="ru">',
        '<head>',
        '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
        f'<title>{Diary.Name} — дневник</title>',
        '<link rel="stylesheet" href="/style.css">',
        '</head>',
        '<body>',
        '<div id="header">',
        f'<h1>Дневник «{Diary.Name}»</h1>',
        f'<p class="about">{Diary.About}</p>',
        '</div>',
        '<div id="menu">',
        '<a href="/">Главная</a> | <a href="/diary/melody">Мелодия</a> | '
        '<a href="/diary/solo">Соло</a> | <a href="/diary/silence">Тишина</a>',
        '</div>',
        '<div id="posts">',
        '<div class="post">',
        '<h2>Новая запись</h2>',
        '<p>Сегодня шёл снег, и мы весь вечер слушали музыку.</p>',
        '<p>Пишите в комментариях, что вам понравилось.</p>',
        '<div class="comments"><a href="#c1">Комментарии (3)</a></div>',
        '</div>',
        '<div class="post">',
        '<h2>Про выходные</h2>',
        '<p>Съездили за город, погода была чудесная.</p>',
        '<p>Фотографии будут позже.</p>',
        '<div class="comments"><a href="#c2">Комментарии (0)</a></div>',
        '</div>',
        '</div>',
        '<div id="footer">',
        '<p>Все права защищены. Пишите нам.</p>',
    ]
    if Diary.Journal is not None:
        Lines.append(f'<img src="/counter.gif?click;dnevnik_{Diary.Journal}" width="1" height="1" alt="">')
    Lines += [
        '</div>',
        '</body>',
        '</html>',
    ]
    return Lines


def SimplePage(Title, Paragraphs):
    Lines = [
        '<!DOCTYPE html>',
        '<html lang="ru">',
        '<head>',
        '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
        f'<title>{Title}</title>',
        '</head>',
        '<body>',
        f'<h1>{Title}</h1>',
    ]
    Lines += [f'<p>{Paragraph}</p>' for Paragraph in Paragraphs]
    Lines += ['</body>', '</html>']
    return Lines


def PlaylistText(Diary, Base):
    return "".join(f'<track artist="[{Uploader}]" title="{Title}" file="{Base}/music/{Number}.mp3"/>\r\n'
                   for Number, Uploader, Title in Diary.Tracks)


def DemoLines(Base):
    return [f"  {Base}/diary/melody    (12 tracks, journal 1001; track 5 slow, track 12 gives 404)",
            f"  {Base}/diary/solo      (one track, journal 1003)",
            f"  {Base}/diary/silence   (a diary without music, journal 1002)",
            f"  {Base}/diary/nomarker  (a page without the journal marker)"]


class TStandInHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def version_string(self):
        return "OrvellaStandIn/1.0"

    def do_GET(self):
        self.Route(True)

    def do_HEAD(self):
        self.Route(False)

    def log_message(self, Format, *Args):
        if not self.server.Quiet:
            sys.stderr.write("standin: " + (Format % Args) + "\n")

    def log_request(self, Code="-", Size="-"):
        self.log_message("%s %s -> %s", self.command, self.path, Code)

    # The address the client reached us at, so that redirects and file
    # addresses also work when the service is reached as localhost.
    def Base(self):
        Host = self.headers.get("Host", "")
        if not HOST_PATTERN.match(Host):
            Address, Port = self.server.server_address[:2]
            Host = f"{Address}:{Port}"
        return f"http://{Host}"

    def Route(self, WithBody):
        self.WithBody = WithBody
        # Raw bytes of the target: the request line arrives decoded as Latin-1.
        Target = self.path.encode("latin-1", "replace")
        Path, _, Query = Target.partition(b"?")
        Path = Path.decode("latin-1")
        if Path != "/" and Path.endswith("/"):
            Path = Path.rstrip("/")

        if Path == "/":
            self.SendIndex()
        elif Path in DIARY_BY_PATH:
            self.SendDiary(DIARY_BY_PATH[Path])
        elif Path.startswith("/diary/") or Path == "/diary":
            self.SendHtml(404, SimplePage("Дневник не найден",
                                          ["Такого дневника нет. Проверьте адрес."]))
        elif Path == "/playlist.php":
            self.SendPlaylistRedirect(QueryValue(Query, b"journalid"))
        elif Path.startswith("/playlists/") and Path.endswith(".txt"):
            self.SendPlaylist(Path[len("/playlists/"):-len(".txt")])
        elif Path.startswith("/music/"):
            self.SendTrack(Path[len("/music/"):])
        elif Path == "/showjournal.php":
            self.SendUploader(QueryValue(Query, b"nick"))
        elif Path == "/counter.gif":
            self.SendBytes(200, "image/gif", PIXEL_GIF)
        else:
            self.SendHtml(404, SimplePage("Страница не найдена", ["Запрошенной страницы нет."]))

    def SendBytes(self, Code, ContentType, Body, Extra=()):
        self.send_response(Code)
        self.send_header("Content-Type", ContentType)
        self.send_header("Content-Length", str(len(Body)))
        for Name, Value in Extra:
            self.send_header(Name, Value)
        self.end_headers()
        if self.WithBody:
            self.wfile.write(Body)

    def SendHtml(self, Code, Lines, Extra=()):
        Body = "".join(Line + "\r\n" for Line in Lines).encode(CODEPAGE, "replace")
        self.SendBytes(Code, "text/html; charset=windows-1251", Body, Extra)

    def SendIndex(self):
        Base = self.Base()
        Lines = SimplePage("Дневники (демонстрация)", [
            "Вставьте один из адресов в окно программы и нажмите «Поиск»."])
        Items = ["<ul>"]
        for Diary in DIARIES:
            Address = Base + Diary.Path
            Items.append(f'<li><a href="{Address}">{Address}</a> — {Diary.Name}: {Diary.About}</li>')
        Items.append("</ul>")
        Lines[-2:-2] = Items
        self.SendHtml(200, Lines)

    def SendDiary(self, Diary):
        Session = secrets.token_hex(8)
        self.SendHtml(200, DiaryPage(Diary), [("Set-Cookie", f"{COOKIE_NAME}={Session}; path=/")])

    def SendPlaylistRedirect(self, Journal):
        Journal = (Journal or b"").decode("latin-1")
        Seen = "yes" if CookieValue(self.headers.get_all("Cookie") or [], COOKIE_NAME) else "no"
        self.log_message("journal %r, session cookie seen: %s", Journal, Seen)
        Name = Journal if Journal in DIARY_BY_JOURNAL else "empty"
        self.send_response(302)
        self.send_header("Location", f"{self.Base()}/playlists/{Name}.txt")
        self.send_header("X-Session-Seen", Seen)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def SendPlaylist(self, Journal):
        Diary = DIARY_BY_JOURNAL.get(Journal)
        Text = PlaylistText(Diary, self.Base()) if Diary else ""
        self.SendBytes(200, "text/plain; charset=windows-1251", Text.encode(CODEPAGE))

    def SendTrack(self, Name):
        Match = re.fullmatch(r"([0-9]{2})\.mp3", Name)
        File = os.path.join(TRACKS_DIR, Name) if Match else None
        if not File or not os.path.isfile(File):
            self.SendHtml(404, SimplePage("404 — файл не найден",
                                          ["Композиция удалена или ещё не загружена."]))
            return
        with open(File, "rb") as Stream:
            Body = Stream.read()
        Code, Body, Extra = self.RangeOf(Body, os.path.getmtime(File))
        if Code == 416:
            self.SendBytes(416, "text/plain", b"", Extra)
            return
        if Match.group(1) != THROTTLED_TRACK or not self.WithBody:
            self.SendBytes(Code, "audio/mpeg", Body, Extra)
            return
        self.send_response(Code)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("Content-Length", str(len(Body)))
        for Name, Value in Extra:
            self.send_header(Name, Value)
        self.end_headers()
        Piece = max(1, -(-len(Body) // THROTTLE_PIECES))
        try:
            for Start in range(0, len(Body), Piece):
                self.wfile.write(Body[Start:Start + Piece])
                self.wfile.flush()
                if self.server.Stopping.wait(THROTTLE_PAUSE):
                    break
        except ConnectionError:
            self.log_message("%s: the client left early", self.path)

    def RangeOf(self, Body, Modified):
        """A track's reply as a file server gives it: the whole file (200), or
        one range of it (206) when asked for one with "Range: bytes=N-" or
        "bytes=N-M" and the If-Range validator, if any, still matches; a range
        past the end is 416. Other range forms get the whole file."""
        Tag = '"%08x-%x"' % (zlib.crc32(Body), len(Body))
        Stamp = email.utils.formatdate(Modified, usegmt=True)
        Extra = [("Accept-Ranges", "bytes"), ("ETag", Tag), ("Last-Modified", Stamp)]
        Asked = re.fullmatch(r"bytes=([0-9]+)-([0-9]*)", self.headers.get("Range", "").strip())
        Validator = self.headers.get("If-Range")
        if not Asked or (Validator is not None and Validator.strip() not in (Tag, Stamp)):
            return 200, Body, Extra
        First = int(Asked.group(1))
        Last = min(int(Asked.group(2)), len(Body) - 1) if Asked.group(2) else len(Body) - 1
        if First >= len(Body) or Last < First:
            return 416, b"", Extra + [("Content-Range", f"bytes */{len(Body)}")]
        return 206, Body[First:Last + 1], Extra + [
            ("Content-Range", f"bytes {First}-{Last}/{len(Body)}")]

    def SendUploader(self, Nick):
        Name = html.escape((Nick or b"").decode(CODEPAGE, "replace"))
        self.SendHtml(200, SimplePage(f"Дневник {Name}", [
            f"Это дневник пользователя {Name}.", "Записей пока нет."]))


def QueryValue(Query, Name):
    """The first value of Name in a raw query, percent-decoded to bytes (PHP rules: + is a space)."""
    for Pair in Query.split(b"&"):
        Key, Equals, Value = Pair.partition(b"=")
        if Equals and unquote_to_bytes(Key.replace(b"+", b" ")) == Name:
            return unquote_to_bytes(Value.replace(b"+", b" "))
    return None


def CookieValue(Headers, Name):
    for Header in Headers:
        for Pair in Header.split(";"):
            Key, Equals, Value = Pair.strip().partition("=")
            if Equals and Key.strip() == Name and Value.strip():
                return Value.strip()
    return None


class TStandInServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, Address, Quiet):
        super().__init__(Address, TStandInHandler)
        self.Quiet = Quiet
        self.Stopping = threading.Event()

    # The stock bind looks the host name up; this service names itself by address.
    def server_bind(self):
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


def Main():
    Parser = argparse.ArgumentParser(
        description="Stand-in for the blog service (loopback only by default).",
        epilog="Demo diaries (for port 8751):\n" + "\n".join(DemoLines("http://127.0.0.1:8751")),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    Parser.add_argument("--port", type=int, default=8751, help="port to listen on; 0 picks a free one (default 8751)")
    Parser.add_argument("--host", default="127.0.0.1", help="address to bind (default 127.0.0.1)")
    Parser.add_argument("--quiet", action="store_true", help="do not log requests")
    Options = Parser.parse_args()

    try:
        Server = TStandInServer((Options.host, Options.port), Options.quiet)
    except OSError as Error:
        print(f"standin: cannot listen on {Options.host}:{Options.port}: {Error.strerror}", file=sys.stderr)
        return 1
    Host, Port = Server.server_address[:2]
    Base = f"http://{Host}:{Port}"

    Stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: Stop.set())
    signal.signal(signal.SIGINT, lambda *_: Stop.set())

    Worker = threading.Thread(target=Server.serve_forever, kwargs={"poll_interval": 0.2})
    Worker.start()
    print(f"stand-in service on {Base}", flush=True)
    print("Demo diaries:\n" + "\n".join(DemoLines(Base)), flush=True)

    while not Stop.wait(0.5):
        pass
    Server.Stopping.set()
    Server.shutdown()
    Worker.join()
    Server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(Main())
