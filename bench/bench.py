#!/usr/bin/env python3
"""Orvella's benchmarks, each beside what a user would pick instead.

Starts its own nginx on 127.0.0.1 (a free port, a config and files of its
own in a temporary folder), runs every case several times with the program
and its peers interleaved, stops the server and writes the table.

    bench.py --build DIR            the full run; the table goes to bench/RESULTS.md
    bench.py --build DIR --quick    small sizes; the table is printed only

Nothing here judges a run by its times: a figure that misses its target is
marked in the table. A run fails only when a transfer or a search fails.
"""

import argparse
import datetime
import os
import platform
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MiB = 1024 * 1024
GiB = 1024 * MiB
HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "RESULTS.md")
BEGIN = "<!-- bench:begin (written by bench/bench.py; edit outside these marks) -->"
END = "<!-- bench:end -->"

FULL = dict(big=[64 * MiB, 1 * GiB], reps=5, many=32, many_size=32 * MiB,
            all=50, all_size=8 * MiB, page=20 * MiB, lines=200_000, few_lines=2_000,
            real_page=150 * 1024, real_lines=300, real_reps=20, startup_reps=20,
            batch_lines=940_000, batch_diaries=4, tagged=64 * MiB)
QUICK = dict(big=[16 * MiB], reps=2, many=8, many_size=2 * MiB,
             all=8, all_size=1 * MiB, page=2 * MiB, lines=20_000, few_lines=2_000,
             real_page=150 * 1024, real_lines=300, real_reps=3, startup_reps=5,
             batch_lines=100_000, batch_diaries=4, tagged=16 * MiB)

TIME = "/usr/bin/time"
JOURNAL_MANY = "32"
JOURNAL_LARGE = "4242"
JOURNAL_FEW = "2000"
JOURNAL_REAL = "150"
JOURNAL_ALL = "50"
JOURNAL_BATCH = "960"
JOURNAL_TAGGED = "64"
# curl with the program's promise: a temporary name, fsync, rename, fsync of the folder.
DURABLE = "curl, durable"
IN_PROCESS = "libcurl, timed in its process"
# The disk by itself: the same number of bytes written by dd, one fsync at the end.
DISK = "dd of the same bytes, fsync"


class BenchError(Exception):
    pass


def log(text):
    print(text, file=sys.stderr, flush=True)


# --- processes ---------------------------------------------------------------

class Run:
    """One finished process: wall time, peak memory, exit code, its figures."""

    def __init__(self, wall_s, maxrss_kib, code, out, err):
        self.wall_s = wall_s
        self.maxrss_mb = maxrss_kib * 1024 / 1e6
        self.code = code
        self.out = out
        self.err = err
        self.figures = {}
        for line in out.splitlines():
            fields = line.split()
            if len(fields) == 2:
                try:
                    self.figures[fields[0]] = float(fields[1])
                except ValueError:
                    pass


def run_timed(argv, env=None, timeout_s=900, cwd=None):
    """Runs argv to its end; the wall time runs from just before the fork."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as peak:
        child_env = dict(env or os.environ)
        start = time.monotonic_ns()
        child_env["ORVELLA_BENCH_T0"] = str(start)
        # A child keeps the peak memory of the process it was forked from, so
        # GNU time, small itself, starts each one and reads its peak.
        child = subprocess.Popen([TIME, "-q", "-f", "%M", "-o", peak.name] + argv, stdout=out,
                                 stderr=err, stdin=subprocess.DEVNULL, env=child_env,
                                 start_new_session=True, cwd=cwd)
        watchdog = threading.Timer(timeout_s, os.killpg, (child.pid, signal.SIGKILL))
        watchdog.start()
        try:
            child.wait()
        finally:
            watchdog.cancel()
        wall_s = (time.monotonic_ns() - start) / 1e9
        out.seek(0)
        err.seek(0)
        lines = peak.read().split()
        run = Run(wall_s, int(lines[-1]) if lines and lines[-1].isdigit() else 0, child.returncode,
                  out.read().decode(errors="replace"), err.read().decode(errors="replace"))
    if run.code != 0:
        raise BenchError("%s ended with %d:\n%s" % (" ".join(argv[:3]), run.code, run.err[-2000:]))
    return run


def settle():
    """Puts earlier runs' written data on disk, so no run pays for another's."""
    os.sync()


# --- the server --------------------------------------------------------------

def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Nginx:
    CONFIG = """\
daemon off;
master_process on;
worker_processes {workers};
pid {root}/nginx.pid;
error_log {root}/error.log warn;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 10;
    client_body_temp_path {root}/temp/body;
    proxy_temp_path {root}/temp/proxy;
    fastcgi_temp_path {root}/temp/fastcgi;
    uwsgi_temp_path {root}/temp/uwsgi;
    scgi_temp_path {root}/temp/scgi;
    types {{ text/html html; text/xml xml; audio/mpeg mp3; }}
    default_type application/octet-stream;
    server {{
        listen 127.0.0.1:{port};
        root {root}/www;
        # The service answers the playlist request with a redirect.
        location = /playlist.php {{ return 302 /list$arg_journalid.xml; }}
    }}
}}
"""

    def __init__(self, root):
        self.root = root
        self.www = os.path.join(root, "www")
        os.makedirs(os.path.join(root, "temp"), exist_ok=True)
        os.makedirs(self.www, exist_ok=True)
        self.binary = shutil.which("nginx") or "/usr/sbin/nginx"
        self.process = None
        self.port = None

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.port

    def start(self):
        for _ in range(5):
            self.port = free_port()
            config = os.path.join(self.root, "nginx.conf")
            with open(config, "w") as stream:
                stream.write(self.CONFIG.format(root=self.root, port=self.port,
                                                workers=max(2, min(4, os.cpu_count() or 2))))
            self.process = subprocess.Popen(
                [self.binary, "-p", self.root, "-c", config, "-e", os.path.join(self.root, "error.log")],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and self.process.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                    return
                except OSError:
                    time.sleep(0.05)
            self.stop()
        raise BenchError("nginx did not start; see %s/error.log" % self.root)

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None


# --- the data ----------------------------------------------------------------

def write_filler(path, size):
    block = os.urandom(4 * MiB)
    with open(path, "wb") as stream:
        left = size
        while left > 0:
            stream.write(block[:min(left, len(block))])
            left -= len(block)


def write_diary(path, size, journal, marker_in_middle=False):
    """An HTML page of about size bytes whose last line (or, with
    marker_in_middle, a line half-way) holds the marker."""
    line = '<p class="entry">Запись дневника: музыка, стихи и прочее &mdash; %07d</p>\r\n'
    last = '<img src="/counter.gif?click;dnevnik_%s" width="1" height="1">\r\n' % journal
    with open(path, "wb") as stream:
        written, number, marked = 0, 0, False
        while written < size - len(last):
            if marker_in_middle and not marked and written >= size // 2:
                stream.write(last.encode("cp1251"))
                written += len(last)
                marked = True
            chunk = "".join(line % (number + i) for i in range(100)).encode("cp1251")
            stream.write(chunk)
            written += len(chunk)
            number += 100
        if not marked:
            stream.write(last.encode("cp1251"))


def write_mp3(path, size):
    """MPEG-1 Layer III frames of 417 bytes (128 kbit/s, 44.1 kHz) to about
    size bytes, without a tag: what the tag step reads and then moves."""
    frame = b"\xff\xfb\x90\x64" + bytes((n * 7) % 200 + 1 for n in range(413))
    frames = -(-size // len(frame))
    with open(path, "wb") as stream:
        for start in range(0, frames, 10_000):
            stream.write(frame * min(10_000, frames - start))


def write_playlist(path, lines, file_address):
    with open(path, "wb") as stream:
        for start in range(0, lines, 10_000):
            stream.write("".join(
                '<track artist="[user%d]" title="Композиция номер %d" file="%s"/>\r\n'
                % (n % 977, n + 1, file_address(n)) for n in range(start, min(lines, start + 10_000))
            ).encode("cp1251"))


def prepare(server, sizes):
    www = server.www
    for size in sizes["big"]:
        write_filler(os.path.join(www, "big%d.bin" % size), size)
    write_filler(os.path.join(www, "many.mp3"), sizes["many_size"])
    many = ["%s/many.mp3?n=%d" % (server.base, n + 1) for n in range(sizes["many"])]
    write_diary(os.path.join(www, "many.html"), 4096, JOURNAL_MANY)
    write_playlist(os.path.join(www, "list%s.xml" % JOURNAL_MANY), sizes["many"],
                   lambda n: many[n])
    for journal, lines in ((JOURNAL_LARGE, sizes["lines"]), (JOURNAL_FEW, sizes["few_lines"])):
        write_diary(os.path.join(www, "diary%s.html" % journal), sizes["page"], journal)
        write_playlist(os.path.join(www, "list%s.xml" % journal), lines,
                       lambda n: "%s/music/%d.mp3" % (server.base, n + 1))
    write_diary(os.path.join(www, "diary%s.html" % JOURNAL_REAL), sizes["real_page"],
                JOURNAL_REAL, marker_in_middle=True)
    write_playlist(os.path.join(www, "list%s.xml" % JOURNAL_REAL), sizes["real_lines"],
                   lambda n: "%s/music/%d.mp3" % (server.base, n + 1))
    # The hostile batch: diaries whose playlist fills the search's 64 MiB with
    # about a million tracks of one short title.
    for n in range(sizes["batch_diaries"]):
        write_diary(os.path.join(www, "batch%d.html" % n), 4096, JOURNAL_BATCH)
    with open(os.path.join(www, "list%s.xml" % JOURNAL_BATCH), "wb") as stream:
        stream.write(('<track artist="[a]" title="t" file="%s/one.mp3"/>\r\n' % server.base)
                     .encode() * sizes["batch_lines"])
    with open(os.path.join(www, "one.mp3"), "wb") as stream:
        stream.write(b"x")
    write_mp3(os.path.join(www, "tagged.mp3"), sizes["tagged"])
    write_diary(os.path.join(www, "tagged.html"), 4096, JOURNAL_TAGGED)
    with open(os.path.join(www, "list%s.xml" % JOURNAL_TAGGED), "wb") as stream:
        stream.write(('<track artist="[a]" title="Исполнитель - Название" file="%s/tagged.mp3"/>'
                      '\r\n' % server.base).encode("cp1251"))
    write_filler(os.path.join(www, "all.mp3"), sizes["all_size"])
    write_diary(os.path.join(www, "all.html"), 16 * 1024, JOURNAL_ALL)
    write_playlist(os.path.join(www, "list%s.xml" % JOURNAL_ALL), sizes["all"],
                   lambda n: "%s/all.mp3?n=%d" % (server.base, n + 1))
    return many


# --- the cases ---------------------------------------------------------------

class Table:
    def __init__(self):
        self.rows = []  # (case, figure, tool, samples, unit, ratio text, target text, met)

    def add(self, case, figure, unit, samples, peer=None, target=None, better="lower"):
        """samples: tool -> list of values, the program first. peer: the tool
        the ratio is taken to, or a list of them. target: (limit, kind) with
        kind "ratio" or "abs", or a list of limits, one for each peer."""
        tools = list(samples)
        program = tools[0]
        peers = peer if isinstance(peer, list) else ([peer] if peer is not None else [])
        targets = target if isinstance(target, list) else [target]
        if isinstance(target, list):
            targets = [(limit, "ratio") if limit is not None else None for limit in target]
        ratios, target_texts, mets = [], [], []
        for index, one in enumerate(peers or [None]):
            ratio = None
            if one is not None:
                ratio = statistics.median(samples[program]) / statistics.median(samples[one])
                ratios.append("%.2f × %s" % (ratio, one))
            aim = targets[index] if index < len(targets) else None
            if aim is None:
                continue
            limit, kind = aim
            value = ratio if kind == "ratio" else statistics.median(samples[program])
            met = value >= limit if better == "higher" else value <= limit
            sign = "≥" if better == "higher" else "≤"
            target_texts.append(("%s %.2f × %s" % (sign, limit, one)) if kind == "ratio"
                                else "%s %g %s" % (sign, limit, unit))
            mets.append("yes" if met else "**no**")
        for index, tool in enumerate(tools):
            first = index == 0
            self.rows.append(dict(
                case=case if first else "", figure=figure if first else "",
                tool=tool, values=samples[tool], unit=unit,
                ratio="<br>".join(ratios) if first else "",
                target="<br>".join(target_texts) if first else "",
                met="<br>".join(mets) if first else ""))

    def markdown(self):
        lines = ["| Case | Figure | Tool | Median | Min | Max | Ratio to peer | Target | Met |",
                 "|---|---|---|---:|---:|---:|---|---|---|"]
        for row in self.rows:
            values = row["values"]
            cells = [fmt(statistics.median(values)), fmt(min(values)), fmt(max(values))]
            lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                row["case"], row["figure"], row["tool"], *cells, row["ratio"], row["target"],
                row["met"]))
        return "\n".join(lines)


def fmt(value):
    if value >= 100:
        return "%.0f" % value
    if value >= 10:
        return "%.1f" % value
    if value >= 0.1:
        return "%.2f" % value
    return "%.3f" % value


def rotated(items, turn):
    turn %= len(items)
    return items[turn:] + items[:turn]


def empty_folder(folder):
    """The folder a run writes in, made anew and empty, with the disk settled."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    settle()


def flat_note(what, extra):
    """The note on what a figure adds to peak memory: flat means within 2 MB."""
    return "%s: %+.1f MB (flat means within 2 MB): %s." % (
        what, extra, "met" if abs(extra) <= 2 else "**missed**")


def check_size(path, size):
    actual = os.path.getsize(path) if os.path.exists(path) else -1
    if actual != size:
        raise BenchError("%s holds %d bytes, %d expected" % (path, actual, size))


def case_large(ctx, table):
    """1. One large download: the program's download task against curl -o and wget -O."""
    folder = os.path.join(ctx.work, "large")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "track.mp3")
    rss = {}
    for size in ctx.sizes["big"]:
        url = "%s/big%d.bin" % (ctx.server.base, size)
        partial = target + ".part"
        tools = {
            "Orvella": [ctx.driver("bench_download"), url, target],
            "curl": ["curl", "-q", "-sS", "-f", "-o", target, url],
            DURABLE: [ctx.driver("bench_durable"), partial, target, "--",
                      "curl", "-q", "-sS", "-f", "-o", partial, url],
            "wget": ["wget", "--no-config", "-q", "-O", target, url],
            DISK: ["dd", "if=/dev/zero", "of=" + target, "bs=4M", "count=%d" % (size // (4 * MiB)),
                   "conv=fsync", "status=none"],
        }
        speed = {tool: [] for tool in tools}
        memory = {tool: [] for tool in tools}
        for rep in range(ctx.sizes["reps"]):
            for tool in rotated(list(tools), rep):
                if os.path.exists(target):
                    os.unlink(target)
                settle()
                run = run_timed(tools[tool])
                check_size(target, size)
                speed[tool].append(size / run.wall_s / 1e6)
                memory[tool].append(run.maxrss_mb)
                log("  large %s %s: %.0f MB/s, %.1f MB" % (label(size), tool, speed[tool][-1],
                                                             memory[tool][-1]))
        os.unlink(target)
        settle()
        name = "1. One download, %s" % label(size)
        table.add(name, "Throughput", "MB/s", speed, peer=[DURABLE, "curl"], target=[1.5, 0.9],
                  better="higher")
        memory.pop(DISK)
        table.add("", "Peak memory", "MB", memory, target=(40, "abs"))
        rss[size] = statistics.median(memory["Orvella"])
    if len(rss) > 1:
        sizes = sorted(rss)
        ctx.notes.append(flat_note("Peak memory of the download at %s against %s" % (
            label(sizes[-1]), label(sizes[0])), rss[sizes[-1]] - rss[sizes[0]]))


def case_many(ctx, table):
    """2. Many downloads at once through the window against curl --parallel."""
    count, size = ctx.sizes["many"], ctx.sizes["many_size"]
    folder = os.path.join(ctx.work, "many")
    diary = "%s/many.html" % ctx.server.base
    curl = ["curl", "-q", "-sS", "-f", "--parallel", "--parallel-max", "32"]
    for n, url in enumerate(ctx.many):
        curl += ["-o", os.path.join(folder, "track%d.mp3" % (n + 1)), url]
    wall = {"Orvella": [], "curl": []}
    lateness = {"Orvella": []}
    for rep in range(ctx.sizes["reps"]):
        for tool in rotated(list(wall), rep):
            empty_folder(folder)
            if tool == "Orvella":
                run = run_timed([ctx.driver("bench_window"), "downloads", diary, ctx.server.base,
                                 folder, str(count)], env=ctx.window_env)
                wall[tool].append(run.figures["wall_ms"] / 1e3)
                lateness[tool].append(run.figures["worst_timer_lateness_ms"])
            else:
                run = run_timed(curl)
                wall[tool].append(run.wall_s)
            for n in range(count):
                check_size(os.path.join(folder, "track%d.mp3" % (n + 1)), size)
            log("  many %s: %.2f s" % (tool, wall[tool][-1]))
    shutil.rmtree(folder, ignore_errors=True)
    settle()
    name = "2. %d downloads of %s at once" % (count, label(size))
    table.add(name, "Wall time", "s", wall, peer="curl", target=(1.1, "ratio"))
    table.add("", "Worst lateness of a 10 ms timer", "ms", lateness, target=(50, "abs"))


def case_playlist(ctx, table):
    """2b. A whole playlist by the terminal program against curl --parallel of its addresses."""
    count, size = ctx.sizes["all"], ctx.sizes["all_size"]
    folder = os.path.join(ctx.work, "playlist")
    base = ctx.server.base
    urls = ["%s/all.mp3?n=%d" % (base, n + 1) for n in range(count)]
    names = [os.path.join(folder, "track%d.mp3" % (n + 1)) for n in range(count)]
    curl = ["curl", "-q", "-sS", "-f", "--parallel", "--parallel-max", "8"]
    durable = [ctx.driver("bench_durable")]
    for name in names:
        durable += [name + ".part", name]
    durable += ["--"] + curl
    for name, url in zip(names, urls):
        curl += ["-o", name, url]
        durable += ["-o", name + ".part", url]
    # Run in the folder: the files go to the current one by default.
    cli = [ctx.cli, "--service", base, "get", "%s/all.html" % base, "--all", "-j", "8"]
    floor = os.path.join(folder, "floor.bin")
    tools = {"orvella-cli": cli, "curl": curl, DURABLE: durable,
             DISK: ["dd", "if=/dev/zero", "of=" + floor, "bs=%d" % size, "count=%d" % count,
                    "conv=fsync", "status=none"]}
    wall = {tool: [] for tool in tools}
    for rep in range(ctx.sizes["reps"]):
        for tool in rotated(list(tools), rep):
            empty_folder(folder)
            wall[tool].append(run_timed(tools[tool], cwd=folder).wall_s)
            if tool == DISK:
                check_size(floor, count * size)
                continue
            files = os.listdir(folder)
            if len(files) != count:
                raise BenchError("%s left %d files, %d expected" % (tool, len(files), count))
            for name in files:
                check_size(os.path.join(folder, name), size)
            log("  playlist %s: %.2f s" % (tool, wall[tool][-1]))
    shutil.rmtree(folder, ignore_errors=True)
    settle()
    name = "2b. A playlist of %d tracks of %s, 8 at a time" % (count, label(size))
    table.add(name, "Wall time", "s", wall, peer=["curl", DURABLE, DISK], target=[1.0, None, None])


def case_tags(ctx, table):
    """1b. One track by orvella-cli with --embed-metadata against the same without."""
    base = ctx.server.base
    folder = os.path.join(ctx.work, "tags")
    served = os.path.getsize(os.path.join(ctx.server.www, "tagged.mp3"))
    cli = [ctx.cli, "--service", base, "get", "-q", "%s/tagged.html" % base]
    tools = {"orvella-cli --embed-metadata": cli + ["--embed-metadata"], "orvella-cli": cli}
    wall = {tool: [] for tool in tools}
    peak = {tool: [] for tool in tools}
    for rep in range(ctx.sizes["reps"]):
        for tool in rotated(list(tools), rep):
            empty_folder(folder)
            run = run_timed(tools[tool], cwd=folder)
            files = os.listdir(folder)
            if len(files) != 1:
                raise BenchError("%s left %d files, 1 expected" % (tool, len(files)))
            size = os.path.getsize(os.path.join(folder, files[0]))
            if (size > served) != (tool != "orvella-cli") or size < served:
                raise BenchError("%s left %d bytes of the %d served" % (tool, size, served))
            wall[tool].append(run.wall_s)
            peak[tool].append(run.maxrss_mb)
            log("  tags %s: %.2f s, %.1f MB" % (tool, wall[tool][-1], peak[tool][-1]))
    shutil.rmtree(folder, ignore_errors=True)
    settle()
    name = "1b. One track of %s, its tag written (the whole file moved past it)" % label(served)
    table.add(name, "Wall time", "s", wall, peer="orvella-cli")
    table.add("", "Peak memory", "MB", peak, peer="orvella-cli")
    extra = statistics.median(peak["orvella-cli --embed-metadata"]) - \
        statistics.median(peak["orvella-cli"])
    ctx.notes.append(flat_note("Peak memory of --embed-metadata on a %s track against the same "
                               "without" % label(served), extra))


def case_batch(ctx, table):
    """2c. The peak memory of one get run over a batch of hostile diaries, one track of each."""
    base = ctx.server.base
    diaries = ctx.sizes["batch_diaries"]
    folder = os.path.join(ctx.work, "batch")
    tools = {}
    for count in (diaries, 1):
        tools["orvella-cli, %d %s" % (count, "diaries" if count > 1 else "diary")] = \
            [ctx.cli, "--service", base, "get", "-q", "--track", "1"] + \
            ["%s/batch%d.html" % (base, n) for n in range(count)]
    peak = {tool: [] for tool in tools}
    for rep in range(ctx.sizes["reps"]):
        for tool in rotated(list(tools), rep):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            peak[tool].append(run_timed(tools[tool], cwd=folder).maxrss_mb)
            log("  batch %s: %.0f MB" % (tool, peak[tool][-1]))
    shutil.rmtree(folder, ignore_errors=True)
    playlist = os.path.getsize(os.path.join(ctx.server.www, "list%s.xml" % JOURNAL_BATCH))
    name = "2c. A batch of %d diaries of %d tracks (a playlist of %s each), one track of each" \
        % (diaries, ctx.sizes["batch_lines"], label(playlist))
    table.add(name, "Peak memory", "MB", peak, peer=list(tools)[1], target=(400, "abs"))


def search_peer(ctx, journal, memory):
    """curl of the search's three addresses in one process, each into memory (a tmpfs)."""
    base = ctx.server.base
    argv = ["curl", "-q", "-sS"]
    for n in range(3):
        argv += ["-o", os.path.join(memory, "%s-%d" % (journal, n))]
    return argv + ["%s/diary%s.html" % (base, journal),
                   "%s/playlist.php?journalid=%s" % (base, journal), "%s/list%s.xml" % (base, journal)]


def case_real(ctx, table):
    """3a. The search at a real diary's size: the window and orvella-cli list against curl."""
    base = ctx.server.base
    diary = "%s/diary%s.html" % (base, JOURNAL_REAL)
    fetch = search_peer(ctx, JOURNAL_REAL, ctx.memory)[-3:]
    tools = {
        "Orvella": [ctx.driver("bench_window"), "search", diary, base],
        "orvella-cli": [ctx.cli, "--service", base, "list", diary],
        "curl": search_peer(ctx, JOURNAL_REAL, ctx.memory),
        "libcurl alone": [ctx.driver("bench_fetch")] + fetch,
        "libcurl and Qt Core": [ctx.driver("bench_fetch_qt")] + fetch,
    }
    times = {tool: [] for tool in tools}
    inside = []
    for rep in range(ctx.sizes["real_reps"]):
        for tool in rotated(list(tools), rep):
            env = ctx.window_env if tool == "Orvella" else None
            run = run_timed(tools[tool], env=env)
            if tool == "Orvella":
                if int(run.figures["tracks"]) != ctx.sizes["real_lines"]:
                    raise BenchError("the search found %d tracks" % run.figures["tracks"])
                times[tool].append(run.figures["search_ms"])
            else:
                if tool == "orvella-cli" and len(run.out.splitlines()) != ctx.sizes["real_lines"]:
                    raise BenchError("orvella-cli list printed %d lines" % len(run.out.splitlines()))
                times[tool].append(run.wall_s * 1e3)
                if tool == "libcurl alone":
                    inside.append(run.figures["fetch_ms"])
    log("  real-size search: %s" % ", ".join(
        "%s %.1f ms" % (tool, statistics.median(times[tool])) for tool in tools))
    name = "3a. Search: %s page, a 302, %d playlist lines" % (
        "%d KB" % (ctx.sizes["real_page"] // 1000), ctx.sizes["real_lines"])
    # The window's figure is taken inside its process; beside curl's whole run
    # stands libcurl's fetch of the same addresses timed inside its process.
    window = {"Orvella": times["Orvella"], "curl": times["curl"], IN_PROCESS: inside}
    table.add(name, "Click to track view", "ms", window, peer=["curl", IN_PROCESS],
              target=[1.2, None])
    cli = {tool: times[tool] for tool in ("orvella-cli", "curl", "libcurl alone",
                                          "libcurl and Qt Core")}
    table.add("", "orvella-cli list, process start to exit", "ms", cli,
              peer=["curl", "libcurl and Qt Core"], target=[1.2, None])


def case_search(ctx, table):
    """3b. The search from the click to the track view against curl of the same three addresses."""
    base = ctx.server.base
    diary = "%s/diary%s.html" % (base, JOURNAL_LARGE)
    curl = search_peer(ctx, JOURNAL_LARGE, ctx.memory)
    search = {"Orvella": [], "curl": []}
    steps = {"show_last_ms": {"Orvella": []}, "next_ms": {"Orvella": []},
             "previous_ms": {"Orvella": []}}
    few = {"Orvella": []}
    for rep in range(ctx.sizes["reps"]):
        for tool in rotated(list(search), rep):
            if tool == "Orvella":
                run = run_timed([ctx.driver("bench_window"), "search", diary, base],
                                env=ctx.window_env)
                if int(run.figures["tracks"]) != ctx.sizes["lines"]:
                    raise BenchError("the search found %d tracks" % run.figures["tracks"])
                search[tool].append(run.figures["search_ms"])
                for step in steps:
                    steps[step][tool].append(run.figures[step])
            else:
                search[tool].append(run_timed(curl).wall_s * 1e3)
            log("  search %s: %.1f ms" % (tool, search[tool][-1]))
        run = run_timed([ctx.driver("bench_window"), "search",
                         "%s/diary%s.html" % (base, JOURNAL_FEW), base], env=ctx.window_env)
        few["Orvella"].append(run.figures["show_last_ms"])
    lines = ctx.sizes["lines"]
    name = "3b. Search: %s page, %s playlist lines" % (label(ctx.sizes["page"]), "{:,}".format(lines))
    table.add(name, "Click to track view", "ms", search, peer="curl", target=(1.3, "ratio"))
    table.add("", "ShowTrack of the last track (worst of 50)", "ms", steps["show_last_ms"],
              target=(1, "abs"))
    table.add("", "Next at the last track (worst of 100)", "ms", steps["next_ms"],
              target=(1, "abs"))
    table.add("", "Previous at the last track (worst of 100)", "ms", steps["previous_ms"],
              target=(1, "abs"))
    table.add("", "ShowTrack of the last of %s lines (worst of 50)" % "{:,}".format(
        ctx.sizes["few_lines"]), "ms", few)


def case_startup(ctx, table):
    """4. Start-up to the first paint against a bare Qt window built the same way."""
    bare = ctx.driver("bench_bare_window")
    tools = {"Orvella": [ctx.driver("bench_startup")], "bare Qt window": [bare],
             "Qt window with one label": [bare, "label"],
             "one label, with libcurl": [ctx.driver("bench_label_curl"), "label"]}
    paint = {tool: [] for tool in tools}
    memory = {tool: [] for tool in tools}
    for rep in range(ctx.sizes["startup_reps"]):
        for tool in rotated(list(tools), rep):
            run = run_timed(tools[tool], env=ctx.window_env, timeout_s=60)
            paint[tool].append(run.figures["first_paint_ms"])
            memory[tool].append(run.maxrss_mb)
    log("  start-up: Orvella %.1f ms, bare %.1f ms" % (
        statistics.median(paint["Orvella"]), statistics.median(paint["bare Qt window"])))
    table.add("4. Start-up (offscreen)", "Process start to first paint", "ms", paint,
              peer=["one label, with libcurl", "bare Qt window"], target=[1.15, None])
    table.add("", "Peak memory", "MB", memory)


def label(size):
    return "%d GiB" % (size // GiB) if size >= GiB and size % GiB == 0 else "%d MiB" % (size // MiB)


# --- the run -----------------------------------------------------------------

class Context:
    pass


def first_line(argv):
    try:
        text = subprocess.run(argv, capture_output=True, text=True, timeout=10)
        return (text.stdout or text.stderr).splitlines()[0].strip()
    except (OSError, IndexError, subprocess.TimeoutExpired):
        return "?"


def machine_lines(ctx):
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    memory = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / GiB
    return [
        "- Date: %s" % datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "- Cores: %d (%s), memory %.0f GiB, %s %s" % (os.cpu_count() or 0, cpu, memory,
                                                      platform.system(), platform.release()),
        "- Runs: %d of each case (%d of the start-up), the program and its peers interleaved"
        % (ctx.sizes["reps"], ctx.sizes["startup_reps"]),
        "- Peers: %s; %s; %s" % (first_line(["curl", "--version"]),
                                 first_line(["wget", "--version"]), first_line([ctx.server.binary, "-v"])),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder with bench/ drivers")
    parser.add_argument("--quick", action="store_true", help="small sizes; print the table only")
    parser.add_argument("--cases", default="large,tags,many,playlist,batch,real,search,startup",
                        help="which cases to run, by name (default: all)")
    parser.add_argument("--output", help="where the table goes (default: bench/RESULTS.md, "
                                         "or nowhere with --quick)")
    options = parser.parse_args()

    ctx = Context()
    ctx.sizes = QUICK if options.quick else FULL
    ctx.notes = []
    build = os.path.abspath(options.build)
    ctx.driver = lambda name: os.path.join(build, "bench", name)
    ctx.cli = os.path.join(build, "src", "cli", "orvella-cli")
    for path in [ctx.cli] + [ctx.driver(name) for name in (
            "bench_download", "bench_window", "bench_startup", "bench_bare_window",
            "bench_label_curl", "bench_durable", "bench_fetch", "bench_fetch_qt")]:
        if not os.access(path, os.X_OK):
            raise BenchError("%s is not built" % path)
    for tool in ("curl", "wget", TIME):
        if shutil.which(tool) is None:
            raise BenchError("%s is missing (bench/deps.sh installs it)" % tool)

    root = tempfile.mkdtemp(prefix="orvella-bench-")
    need = sum(ctx.sizes["big"]) + max(ctx.sizes["big"]) + 2 * ctx.sizes["many"] * ctx.sizes["many_size"] \
        + 2 * ctx.sizes["all"] * ctx.sizes["all_size"] + 2 * ctx.sizes["tagged"]
    if shutil.disk_usage(root).free < need + 2 * GiB:
        shutil.rmtree(root)
        raise BenchError("%s needs %.1f GiB free" % (tempfile.gettempdir(), need / GiB + 2))
    # nginx's workers may run as another user: the files must be readable.
    os.chmod(root, 0o755)
    ctx.work = os.path.join(root, "downloads")
    os.makedirs(ctx.work)
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    ctx.window_env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)

    # The search's peers hold what they fetch, as the program does: in a tmpfs.
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    ctx.memory = tempfile.mkdtemp(prefix="orvella-bench-", dir=shm)
    ctx.server = Nginx(os.path.join(root, "server"))
    table = Table()
    started = time.monotonic()
    try:
        ctx.server.start()
        log("nginx on %s; writing the served files in %s" % (ctx.server.base, root))
        ctx.many = prepare(ctx.server, ctx.sizes)
        settle()
        for case in (case_large, case_tags, case_many, case_playlist, case_batch, case_real, case_search,
                     case_startup):
            if case.__name__[len("case_"):] not in options.cases.split(","):
                continue
            log(case.__doc__.splitlines()[0])
            case(ctx, table)
    finally:
        ctx.server.stop()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(ctx.memory, ignore_errors=True)

    heading = "Quick run (small sizes; figures are not comparable)" if options.quick else "Latest run"
    body = "\n".join(["## %s" % heading, ""] + machine_lines(ctx) +
                     ["- Took %.0f s" % (time.monotonic() - started), "", table.markdown(), ""] +
                     ["- " + note for note in ctx.notes])
    print(body)
    output = options.output or (None if options.quick else RESULTS)
    if output:
        write_results(output, body)
        log("table written to %s" % output)


def write_results(path, body):
    block = "%s\n%s\n%s" % (BEGIN, body.rstrip(), END)
    old = open(path).read() if os.path.exists(path) else ""
    if BEGIN in old and END in old:
        text = old[:old.index(BEGIN)] + block + old[old.index(END) + len(END):]
    else:
        text = "# Benchmarks\n\n" + block + "\n" + old
    with open(path, "w") as stream:
        stream.write(text)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        print("bench: %s" % error, file=sys.stderr)
        sys.exit(1)
