#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the Windows package.

    notices.py TOOLCHAIN-FOLDER OUT-FILE

TOOLCHAIN-FOLDER is the cache folder of `make windows-toolchain` (the one
above prefix/): its versions.txt names what was built and sources/ holds the
very Debian source packages, whose debian/copyright is taken from there. The
mingw run time comes from installed Debian packages, whose copyright files
are read from /usr/share/doc. Every licence those files name by a path in
/usr/share/common-licenses is appended in full, once.
"""

import re
import subprocess
import sys
import tarfile
from pathlib import Path

toolchain = Path(sys.argv[1])
out = Path(sys.argv[2])
versions = dict(line.split(" ", 1) for line in
                (toolchain / "versions.txt").read_text().splitlines() if " " in line)


def installed(package, field):
    return subprocess.run(["dpkg-query", "-W", f"-f=${{{field}}}", package], check=True,
                          capture_output=True, text=True).stdout


def source_copyright(source, version):
    """debian/copyright of the source package kept with the toolchain."""
    upstream_less = version.split(":", 1)[-1]
    path = toolchain / "sources" / f"{source}_{upstream_less}.debian.tar.xz"
    with tarfile.open(path) as tar:
        return tar.extractfile("debian/copyright").read().decode("utf-8")


def doc_copyright(package):
    return Path(f"/usr/share/doc/{package}/copyright").read_text(encoding="utf-8")


def snapshot(source, version):
    quoted = version.replace("+", "%2B").replace(":", "%3A")
    return f"https://snapshot.debian.org/package/{source}/{quoted}/"


REBUILT = ("`make windows-toolchain` (tools/windows/toolchain.sh) fetches this very version\n"
           "with `apt-get source` from Debian's mirrors, unpacks it with Debian's patches\n"
           "(dpkg-source) and builds it with tools/windows/{script}; the toolchain's cache\n"
           "keeps the files it built from in KEY/sources/.")
INSTALLED = ("Used as Debian's binary package {binary} {binversion} ships it (the mingw-w64\n"
             "cross compiler installed by `make windows-toolchain`); `apt-get source\n"
             "{source}={version}` fetches the source with Debian's patches.")

gcc_binary = "gcc-mingw-w64-x86-64-posix-runtime"
crt_binary = "mingw-w64-x86-64-dev"
components = [
    dict(name="Qt", version=versions["qt6-base"].split("+")[0],
         files="Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll, "
               "styles\\qwindowsvistastyle.dll, imageformats\\qjpeg.dll",
         licence="LGPL-3.0 (Qt is also offered under GPL-2.0 and GPL-3.0); its bundled "
                 "libraries (zlib, PCRE2, HarfBuzz, FreeType, libpng, libjpeg-turbo, "
                 "double-conversion, md4c and others) under the licences listed below",
         linking="shared: the DLLs may be replaced by other builds of Qt 6.4",
         source="qt6-base", debian=versions["qt6-base"], script="build-qt.sh"),
    dict(name="Qt translations (qtbase_ru.qm)", version=installed("qt6-translations-l10n", "Version"),
         files="translations\\qtbase_ru.qm", licence="LGPL-3.0 (or GPL-2.0, GPL-3.0)",
         linking="a data file, read at start-up",
         source="qt6-translations", debian=installed("qt6-translations-l10n", "source:Version"),
         binary="qt6-translations-l10n"),
    dict(name="libcurl", version=versions["curl"].split("-")[0],
         files="linked into orvella.exe and orvella-cli.exe", licence="curl (MIT-style)",
         linking="static", source="curl", debian=versions["curl"], script="build-curl.sh"),
    dict(name="libunistring", version=versions["libunistring"].split("-")[0],
         files="linked into orvella.exe and orvella-cli.exe",
         licence="LGPL-3.0-or-later or GPL-2.0-or-later",
         linking="static: the program's own source (MIT, see LICENSE.txt) builds both\n"
                 "programs anew against another libunistring with `make windows`",
         source="libunistring", debian=versions["libunistring"], script="build-unistring.sh"),
    dict(name="TagLib", version=versions["taglib"].split("-")[0],
         files="linked into orvella.exe and orvella-cli.exe",
         licence="LGPL-2.1 or MPL-1.1; its bundled utf8-cpp (here Debian's libutfcpp-dev "
                 "headers) under BSL-1.0",
         linking="static: the program's own source (MIT, see LICENSE.txt) builds both\n"
                 "programs anew against another TagLib with `make windows`",
         source="taglib", debian=versions["taglib"], script="build-taglib.sh"),
    dict(name="GCC run time: libstdc++ and libgcc", version=installed(gcc_binary, "Version").split("-")[0],
         files="libstdc++-6.dll, libgcc_s_seh-1.dll; parts linked into both programs",
         licence="GPL-3.0 with the GCC Runtime Library Exception 3.1",
         linking="shared and static", source=installed(gcc_binary, "source:Package"),
         debian=installed(gcc_binary, "source:Version"), binary=gcc_binary),
    dict(name="mingw-w64 run time and winpthreads", version=installed(crt_binary, "Version").split("-")[0],
         files="libwinpthread-1.dll; the start-up code and C library glue linked into every file",
         licence="ZPL-2.1 and MIT-style (winpthreads), see below",
         linking="shared and static", source=installed(crt_binary, "source:Package"),
         debian=installed(crt_binary, "source:Version"), binary=crt_binary),
]

for c in components:
    if "script" in c:
        c["copyright"] = source_copyright(c["source"], c["debian"])
        c["how"] = REBUILT.format(script=c["script"])
    else:
        c["copyright"] = doc_copyright(c["binary"])
        c["how"] = INSTALLED.format(binary=c["binary"], binversion=installed(c["binary"], "Version"),
                                    source=c["source"], version=c["debian"])
        # gcc-mingw-w64 carries no GCC of its own: it builds Debian's gcc-12 source.
        built_using = installed(c["binary"], "Built-Using").strip()
        if built_using:
            c["how"] += f"\nIt was built from the Debian source packages {built_using},\nwhich are part of its corresponding source."

rule = "=" * 78
text = [
    "Orvella for Windows: third-party components",
    rule,
    "",
    "Orvella itself is under the MIT licence (LICENSE.txt). This package also",
    "carries the components below, each built from a Debian source package of",
    "Debian 12 with Debian's patches. For each: its version, the files it is in,",
    "its licence, where its corresponding source is, and Debian's copyright file",
    "for it, which lists the copyright holders and licences file by file. The",
    "full texts of the licences those files refer to follow at the end.",
    "",
]
for c in components:
    text += [f"- {c['name']} {c['version']}: {c['licence']}",
             f"  source: Debian {c['source']} {c['debian']}", ""]
for c in components:
    text += [rule, f"{c['name']} {c['version']}", rule, "",
             f"Files:     {c['files']}",
             f"Licence:   {c['licence']}",
             f"Linking:   {c['linking']}",
             f"Source:    Debian source package {c['source']} {c['debian']},",
             f"           {snapshot(c['source'], c['debian'])}",
             "           (the .dsc, the upstream tarball and the Debian tarball with the patches)",
             "", c["how"], "",
             f"Debian's copyright file of {c['source']} {c['debian']}:", "",
             c["copyright"].rstrip("\n"), ""]

named = set()
for c in components:
    named |= set(re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+?)[.'\"`]?(?=[\s'\"`]|\.?$)",
                            c["copyright"], re.M))
licences = sorted(n for n in named if Path(f"/usr/share/common-licenses/{n}").is_file()
                  and not Path(f"/usr/share/common-licenses/{n}").is_symlink())
for name in licences:
    text += [rule, f"The licence text of /usr/share/common-licenses/{name}", rule, "",
             Path(f"/usr/share/common-licenses/{name}").read_text(encoding="utf-8").rstrip("\n"), ""]
for needed in ("GPL-3", "LGPL-3", "GPL-2"):
    if needed not in licences:
        sys.exit(f"notices.py: the licence text {needed} was not named by any copyright file")

# Windows' editors expect CR LF.
out.write_bytes("\r\n".join(text).encode("utf-8") + b"\r\n")
print(f"{out.name}: {len(components)} components, licence texts {' '.join(licences)}")
