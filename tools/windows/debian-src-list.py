#!/usr/bin/env python3
"""Prints the machine's Debian mirrors as deb-src entries (deb822).

Reads the same files apt reads (sources.list, sources.list.d/*.list and
*.sources) and keeps the entries of Debian's own archives, with their
suites, components and keys, so that `apt-get source` can use them without
any change to /etc/apt.
"""
import glob
import os
import re
import sys

ETC = sys.argv[1] if len(sys.argv) > 1 else "/etc/apt"
DEBIAN_URI = re.compile(r"/debian(-security|-ports|-debug)?/?$")
DEBIAN_KEY = "debian-archive-keyring"


def is_debian(uri, signed_by):
    return bool(DEBIAN_URI.search(uri)) or DEBIAN_KEY in signed_by


def deb822(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for block in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and key:
                fields[key] += "\n" + line.strip()
                continue
            key, _, value = line.partition(":")
            key = key.strip().lower()
            fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        yield fields.get("uris", "").split(), fields.get("suites", "").split(), \
            fields.get("components", "").split(), fields.get("signed-by", "")


def one_line(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line.startswith("deb "):
                continue
            signed_by = ""
            options = re.match(r"deb\s+\[([^\]]*)\]\s*", line)
            if options:
                for option in options.group(1).split():
                    name, _, value = option.partition("=")
                    if name == "signed-by":
                        signed_by = value
                line = line[options.end():]
            else:
                line = line[4:]
            words = line.split()
            if len(words) >= 2:
                yield [words[0]], [words[1]], words[2:], signed_by


entries = []
files = [os.path.join(ETC, "sources.list")]
files += sorted(glob.glob(os.path.join(ETC, "sources.list.d", "*.list")))
files += sorted(glob.glob(os.path.join(ETC, "sources.list.d", "*.sources")))
for path in files:
    if not os.path.isfile(path):
        continue
    parse = deb822 if path.endswith(".sources") else one_line
    for uris, suites, components, signed_by in parse(path):
        uris = [u for u in uris if is_debian(u, signed_by)]
        if uris and suites:
            entries.append((uris, suites, components, signed_by))

if not entries:
    sys.exit("no Debian mirror in " + ETC)
for uris, suites, components, signed_by in entries:
    print("Types: deb-src")
    print("URIs: " + " ".join(uris))
    print("Suites: " + " ".join(suites))
    if components:
        print("Components: " + " ".join(components))
    if signed_by:
        print("Signed-By: " + signed_by.replace("\n", "\n "))
    print()
