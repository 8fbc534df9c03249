#!/usr/bin/env python3
"""Checks what a Windows build of Orvella carries in its program files.

    check_resources.py --version X.Y.Z orvella-cli.exe [orvella.exe]
    check_resources.py --version X.Y.Z --installer SETUP.exe

Both programs: MAINICON (Russian) with the six images of the program file's
icon, the version block (X.Y.Z.0 and the text X.Y.Z, Russian, code page
1251, no names), an
asInvoker manifest with long paths and UTF-8 as the ANSI code page. The
window is a GUI program with common controls 6 and per-monitor DPI
awareness; the terminal program is a console one. An installer: the same
version numbers in its version block. Reads the files with
wrestool and icotool (icoutils) and mingw's objdump.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RUSSIAN = 1049
# (width, bits per pixel) in the order the icon lists them.
ICON_IMAGES = [(32, 8), (16, 8), (128, 32), (48, 32), (32, 32), (16, 32)]
NAME_FIELDS = ["CompanyName", "FileDescription", "InternalName", "LegalCopyright",
               "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"]
OBJDUMP = "x86_64-w64-mingw32-objdump"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout


def resources(exe):
    """(type, name, language) of every resource wrestool lists."""
    found = []
    for line in run("wrestool", "-l", exe).decode().splitlines():
        m = re.match(r"--type=(\S+) --name=(\S+) --language=(\d+)", line)
        if m:
            found.append((m[1], m[2].strip("'"), int(m[3])))
    return found


def version_nodes(data, offset=0):
    """The VS_VERSIONINFO tree: (key, value bytes, children) from offset."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    pos = (pos + size + 3) & ~3
    children = []
    while pos < end:
        child = version_nodes(data, pos)
        children.append(child[:3])
        pos = (child[3] + 3) & ~3
    return key, value, children, end


VERSION = None


def check_version(exe, label, names=True):
    data = run("wrestool", "-x", "--raw", "--type=16", exe)
    key, fixed, children, _ = version_nodes(data)
    check(key == "VS_VERSION_INFO", f"{label}: the version block is named {key!r}")
    signature, _, ms, ls, pms, pls = struct.unpack_from("<6I", fixed)
    check(signature == 0xFEEF04BD, f"{label}: no VS_FIXEDFILEINFO")
    quad = lambda hi, lo: (hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF)
    want = tuple(int(n) for n in VERSION.split(".")) + (0,)
    check(quad(ms, ls) == want, f"{label}: file version {quad(ms, ls)}, want {want}")
    check(quad(pms, pls) == want, f"{label}: product version {quad(pms, pls)}, want {want}")
    blocks = {k: c for k, _, c in children}
    tables = blocks.get("StringFileInfo", [])
    # An installer's table is its builder's (NSIS: Russian, UTF-16); only its numbers are checked.
    check(not names or [k for k, _, _ in tables] == ["041904E3"],
          f"{label}: string tables {[k for k, _, _ in tables]}, want 041904E3 only")
    strings = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _ in (tables[0][2] if tables else [])}
    for name in NAME_FIELDS if names else []:
        check(strings.get(name) == "", f"{label}: {name} is {strings.get(name)!r}, want empty")
    for name in ("FileVersion", "ProductVersion"):
        check(strings.get(name) == VERSION, f"{label}: {name} is {strings.get(name)!r}, want {VERSION}")
    translation = dict((k, v) for k, v, _ in blocks.get("VarFileInfo", [])).get("Translation")
    check(not names or translation == struct.pack("<HH", 0x0419, 1251),
          f"{label}: translation {translation!r}, want 0419 and 1251")


def check_icon(exe, label, work):
    ico = os.path.join(work, os.path.basename(exe) + ".ico")
    run("wrestool", "-x", "--type=group_icon", "--name=MAINICON", "-o", ico, exe)
    images = []
    for line in run("icotool", "-l", ico).decode().splitlines():
        width = int(re.search(r"--width=(\d+)", line)[1])
        height = int(re.search(r"--height=(\d+)", line)[1])
        bits = int(re.search(r"--bit-depth=(\d+)", line)[1])
        check(width == height, f"{label}: icon image {width}x{height} is not square")
        images.append((width, bits))
    check(images == ICON_IMAGES, f"{label}: MAINICON holds {images}, want {ICON_IMAGES}")


def setting(root, name):
    """The text of a windowsSettings element, whatever its namespace."""
    for element in root.iter():
        if element.tag.rsplit("}", 1)[-1] == name:
            return (element.text or "").strip()
    return None


def check_manifest(exe, label, window):
    root = ET.fromstring(run("wrestool", "-x", "--raw", "--type=24", "--name=1", exe))
    level = [e.get("level") for e in root.iter() if e.tag.endswith("requestedExecutionLevel")]
    check(level == ["asInvoker"], f"{label}: execution level {level}")
    check(setting(root, "longPathAware") == "true", f"{label}: not longPathAware")
    check(setting(root, "activeCodePage") == "UTF-8", f"{label}: the ANSI code page is not UTF-8")
    controls = [e.attrib for e in root.iter() if e.tag.endswith("assemblyIdentity")
                and e.get("name") == "Microsoft.Windows.Common-Controls"]
    dpi = setting(root, "dpiAwareness")
    if window:
        check([c.get("version") for c in controls] == ["6.0.0.0"],
              f"{label}: common controls {controls}, want 6.0.0.0")
        check(dpi == "PerMonitorV2", f"{label}: DPI awareness {dpi!r}")
    else:
        check(not controls and dpi is None, f"{label}: a console program asks for controls or DPI")


def check_program(exe, window, work):
    label = os.path.basename(exe)
    found = resources(exe)
    check(found, f"{label}: carries no resources")
    check(("14", "MAINICON", RUSSIAN) in found, f"{label}: no Russian MAINICON in {found}")
    check(("16", "1", RUSSIAN) in found, f"{label}: no Russian version block")
    check(sum(1 for t, n, _ in found if t == "24" and n == "1") == 1,
          f"{label}: not exactly one process manifest")
    subsystem = re.search(r"Subsystem\s+\S+\s+\((.*)\)", run(OBJDUMP, "-p", exe).decode())
    want = "Windows GUI" if window else "Windows CUI"
    check(subsystem and subsystem[1] == want, f"{label}: subsystem {subsystem and subsystem[1]}, want {want}")
    if not found:
        return
    check_version(exe, label)
    check_icon(exe, label, work)
    check_manifest(exe, label, window)


def main():
    global VERSION
    args = sys.argv[1:]
    if len(args) < 3 or args[0] != "--version" or not re.fullmatch(r"\d+\.\d+\.\d+", args[1]):
        sys.exit(__doc__)
    VERSION, args = args[1], args[2:]
    installer = args[:1] == ["--installer"]
    if installer:
        args = args[1:]
    if len(args) not in (1, 2) or (installer and len(args) != 1):
        sys.exit(__doc__)
    for tool in ("wrestool", "icotool", OBJDUMP):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install icoutils binutils-mingw-w64-x86-64")
    with tempfile.TemporaryDirectory() as work:
        if installer:
            # Its own names (product, description) are the installer's to show.
            check_version(args[0], os.path.basename(args[0]), names=False)
        else:
            check_program(args[0], False, work)
            if len(args) == 2:
                check_program(args[1], True, work)
    for failure in failures:
        print("FAIL:", failure)
    print("Windows resources: " + ("all as designed" if not failures else f"{len(failures)} wrong"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
