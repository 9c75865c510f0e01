#!/usr/bin/env python3
"""An independent ".bar" packer for the tests, written from the format alone.

usage: bar_pack.py FOLDER ARCHIVE [--qvzp GLOB]... [--zlib GLOB]...

Files matching a --qvzp pattern are stored as a "QvZP" header (magic, u32
uncompressed size, u32 compressed size) followed by zlib data; files matching
--zlib as bare zlib data. Both are flagged compressed. Entries are written in
reverse name order, so the data area is not in index order. Prints, for each
file, its name and the SHA-256 of its original bytes.
"""

import fnmatch
import hashlib
import os
import struct
import sys
import zlib


def main(argv):
    folder, archive = argv[0], argv[1]
    qvzp, bare = [], []
    rest = argv[2:]
    while rest:
        option, pattern, rest = rest[0], rest[1], rest[2:]
        (qvzp if option == "--qvzp" else bare).append(pattern)

    names = []
    for root, _, files in os.walk(folder):
        for f in files:
            names.append(os.path.relpath(os.path.join(root, f), folder).replace(os.sep, "/"))
    names.sort(reverse=True)

    data = bytearray()
    data += struct.pack("<II", 0x42415243, 1)
    records = []
    for name in names:
        raw = open(os.path.join(folder, name), "rb").read()
        flag = 0
        stored = raw
        if any(fnmatch.fnmatch(name, p) for p in qvzp):
            body = zlib.compress(raw, 6)
            stored = b"QvZP" + struct.pack("<II", len(raw), len(body)) + body
            flag = 1
        elif any(fnmatch.fnmatch(name, p) for p in bare):
            stored = zlib.compress(raw, 9)
            flag = 1
        records.append((len(data), len(stored), flag, name))
        data += stored
        print(name, hashlib.sha256(raw).hexdigest())

    index_offset = len(data)
    data += struct.pack("<I", len(records))
    for offset, size, flag, name in records:
        encoded = name.encode("utf-8") + b"\0"
        data += struct.pack("<IIBH", offset, size, flag, len(encoded)) + encoded
        data += struct.pack("<I", 0xDEADBEEF)
    data += struct.pack("<II", index_offset, 0x454F4143)
    with open(archive, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
