#!/usr/bin/python3
"""Installs the build into a scratch prefix and checks it as a desktop would.

Run as: check_install.py BUILD_DIR STAGE_DIR WITH_CLI(0|1)
"""

import configparser
import gzip
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP_ID = "org.example.Orvella"
failures = []


def check(condition, message):
    print(("ok      " if condition else "FAIL    ") + message)
    if not condition:
        failures.append(message)
    return condition


def png_size(path):
    with open(path, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.stdout.strip():
        print("        " + result.stdout.strip().replace("\n", "\n        "))
    return result.returncode


def main(build, stage, with_cli):
    shutil.rmtree(stage, ignore_errors=True)
    prefix = os.path.join(stage, "usr")
    if run(["cmake", "--install", build, "--prefix", prefix]) != 0:
        check(False, "cmake --install succeeds")
        return

    programs = ["orvella"] + (["orvella-cli"] if with_cli else [])
    for program in programs:
        path = os.path.join(prefix, "bin", program)
        check(os.path.isfile(path) and os.access(path, os.X_OK), f"bin/{program} is an executable")

    share = os.path.join(prefix, "share")
    for size in ICON_SIZES:
        path = os.path.join(share, "icons/hicolor", f"{size}x{size}", f"apps/{APP_ID}.png")
        check(os.path.isfile(path) and png_size(path) == (size, size),
              f"hicolor {size}x{size} icon is a {size}x{size} PNG")
    svg = os.path.join(share, "icons/hicolor/scalable/apps", f"{APP_ID}.svg")
    check(os.path.isfile(svg) and ElementTree.parse(svg).getroot().tag.endswith("svg"),
          "hicolor scalable icon is an SVG")

    doc = os.path.join(share, "doc/orvella")
    copyright_path = os.path.join(doc, "copyright")
    if check(os.path.isfile(copyright_path), "share/doc/orvella/copyright"):
        with open(copyright_path, encoding="utf-8") as text:
            head = text.readline()
        check(head.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"),
              "the copyright file is machine-readable")
    changelog = os.path.join(doc, "changelog.gz")
    if check(os.path.isfile(changelog), "share/doc/orvella/changelog.gz"):
        with gzip.open(changelog, "rt", encoding="utf-8") as text:
            first = text.readline()
        check(first.startswith("orvella (1.0.0) "), f"the changelog starts at 1.0.0 ({first.strip()!r})")
        with open(changelog, "rb") as raw:
            head = raw.read(10)
        check(head[4:8] == b"\0\0\0\0" and head[3] & 0x08 == 0,
              "the changelog is gzipped without a time stamp or a name")

    desktop_path = os.path.join(share, f"applications/{APP_ID}.desktop")
    if check(os.path.isfile(desktop_path), f"share/applications/{APP_ID}.desktop"):
        validated = subprocess.run(["desktop-file-validate", desktop_path], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        check(validated.returncode == 0 and validated.stdout.strip() == "",
              f"desktop-file-validate accepts the entry without a word ({validated.stdout.strip()!r})")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop_path, encoding="utf-8")
        group = entry["Desktop Entry"]
        check(group.get("Name") == "Orvella", "the entry is named Orvella")
        check(any("\u0400" <= c <= "\u04ff" for c in group.get("Comment[ru]", "")),
              "the entry has a Russian comment")
        check(group.get("Categories") == "AudioVideo;Audio;", "the entry's categories")
        check(group.get("Exec") == "orvella %U", "the entry hands the program the addresses given it")
        exec_program = group.get("Exec", "").split()[0] if group.get("Exec") else ""
        check(os.path.isfile(os.path.join(prefix, "bin", exec_program)),
              f"the entry's Exec ({exec_program!r}) is an installed program")
        check(group.get("Icon") == APP_ID, "the entry's icon is the installed theme icon")

    for program in programs:
        page = os.path.join(share, "man/man1", f"{program}.1.gz")
        if check(os.path.isfile(page), f"share/man/man1/{program}.1.gz"):
            with gzip.open(page, "rt", encoding="utf-8") as source:
                text = source.read()
            check(text.startswith(f".TH {program.upper()} 1 "), f"{program}(1) has its title line")
            if shutil.which("man"):
                rendered = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                          text=True, env=dict(os.environ, MANWIDTH="80",
                                                              LC_ALL="C.UTF-8"))
                check(rendered.returncode == 0 and rendered.stderr == "" and
                      "ОПИСАНИЕ" in rendered.stdout, f"{program}(1) renders without warnings")
    if with_cli:
        completion = os.path.join(share, "bash-completion/completions/orvella-cli")
        if check(os.path.isfile(completion), "share/bash-completion/completions/orvella-cli"):
            check(run(["bash", "-n", completion]) == 0, "the completion is valid bash")

    metainfo_dir = os.path.join(share, "metainfo")
    metainfos = sorted(os.listdir(metainfo_dir)) if os.path.isdir(metainfo_dir) else []
    if check(len(metainfos) == 1 and metainfos[0].endswith(".metainfo.xml"),
             f"one AppStream metainfo file ({metainfos})"):
        path = os.path.join(metainfo_dir, metainfos[0])
        component = ElementTree.parse(path).getroot()
        check(component.findtext("id") == APP_ID, f"the metainfo's id is {APP_ID}")
        check(metainfos[0] == component.findtext("id") + ".metainfo.xml",
              "the metainfo file is named after its id")
        launchable = component.find("launchable[@type='desktop-id']")
        check(launchable is not None and launchable.text == f"{APP_ID}.desktop",
              f"the metainfo launches {APP_ID}.desktop")
        check(component.findtext("icon[@type='stock']") == APP_ID, "the metainfo names the icon")
        check(component.findtext("project_license") == "MIT"
              and component.findtext("metadata_license") == "CC0-1.0",
              "the metainfo's licences: MIT, metadata CC0-1.0")
        shot = component.find("screenshots/screenshot[@type='default']/image")
        check(shot is not None and shot.text.startswith(("http://", "https://"))
              and shot.text.endswith(".png"), "the metainfo lists a screenshot")
        release = component.find("releases/release")
        check(release is not None and release.get("version") == "1.0.0", "a release 1.0.0 entry")
        check(run(["appstreamcli", "validate", "--no-net", path]) == 0,
              "appstreamcli validate accepts the metainfo")
        check(run(["appstreamcli", "validate-tree", "--no-net", prefix]) == 0,
              "appstreamcli validate-tree accepts the installed tree")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3] == "1")
    print(f"{len(failures)} failed")
    sys.exit(1 if failures else 0)
