#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, MS-SHLLINK) names, one field a line:

    target=C:\\...\\orvella.exe
    workdir=C:\\...
    arguments=...

    lnk.py FILE.lnk
"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = (
    1, 2, 4, 8, 16, 32)
IS_UNICODE = 0x80

data = open(sys.argv[1], "rb").read()
if len(data) < 0x4C or struct.unpack_from("<I", data)[0] != 0x4C:
    sys.exit(f"{sys.argv[1]}: not a shortcut")
flags = struct.unpack_from("<I", data, 0x14)[0]
pos = 0x4C
if flags & HAS_ID_LIST:
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
fields = {}
if flags & HAS_LINK_INFO:
    size, header, info_flags, _, base_offset = struct.unpack_from("<5I", data, pos)
    if info_flags & 1:
        end = data.index(b"\0", pos + base_offset)
        fields["target"] = data[pos + base_offset:end].decode("mbcs" if sys.platform == "win32" else "latin-1")
        if header >= 0x24:
            unicode_offset = struct.unpack_from("<I", data, pos + 0x1C)[0]
            start = pos + unicode_offset
            end = start
            while data[end:end + 2] != b"\0\0":
                end += 2
            fields["target"] = data[start:end].decode("utf-16-le")
    pos += size
for bit, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"), (HAS_WORKING_DIR, "workdir"),
                  (HAS_ARGUMENTS, "arguments")):
    if flags & bit:
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        if flags & IS_UNICODE:
            fields[name] = data[pos:pos + 2 * count].decode("utf-16-le").rstrip("\0")
            pos += 2 * count
        else:
            fields[name] = data[pos:pos + count].decode("latin-1").rstrip("\0")
            pos += count
for name, value in fields.items():
    print(f"{name}={value}")
