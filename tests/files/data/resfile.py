#!/usr/bin/python3
"""Reads a resource file of the resource factory independently of the engine
and prints its objects, one line each, indented by nesting depth.

  resfile.py FILE

A resource file is {u32 file tag 0x1A2B3C4D, u32 version 0x10010..0x10045}
and one object: u32 tag (four characters in reading order), u32 size (the
bytes after the size word), a u32 version only once the stream is versioned,
then the body. The record "NFO0" of size 0 makes the rest of the stream
versioned. All words little-endian.

The bodies of the test classes: "TNOD" u32 count then that many objects;
"PROB" and "VERS" one u32; "CORE" and "#RES" nothing. A line reads
"TAG size=N" (with " v=V" in a versioned stream) and " value=X" for the u32
bodies. The reader checks that every body ends exactly at its size.
"""

import struct
import sys

FILE_TAG = 0x1A2B3C4D


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.versioned = False
        self.lines = []

    def u32(self):
        if self.at + 4 > len(self.data):
            sys.exit("short file at %d" % self.at)
        (word,) = struct.unpack_from("<I", self.data, self.at)
        self.at += 4
        return word

    def tag(self):
        text = self.data[self.at:self.at + 4].decode("latin-1")
        self.at += 4
        return text

    def obj(self, depth):
        tag = self.tag()
        size = self.u32()
        while tag == "NFO0" and size == 0:
            self.versioned = True
            tag = self.tag()
            size = self.u32()
        start = self.at
        line = "  " * depth + "%s size=%d" % (tag, size)
        if self.versioned:
            line += " v=%d" % self.u32()
        if tag in ("PROB", "VERS"):
            line += " value=%d" % self.u32()
        self.lines.append(line)
        if tag == "TNOD":
            for _ in range(self.u32()):
                self.obj(depth + 1)
        elif tag not in ("PROB", "VERS", "CORE", "#RES"):
            sys.exit("unknown tag " + tag)
        if self.at - start != size:
            sys.exit("%s: body of %d bytes, size says %d" % (tag, self.at - start, size))


def main():
    with open(sys.argv[1], "rb") as f:
        reader = Reader(f.read())
    file_tag = reader.u32()
    version = reader.u32()
    if file_tag != FILE_TAG or not 0x10010 <= version <= 0x10045:
        sys.exit("not a resource file: %08x %08x" % (file_tag, version))
    print("file %08x" % version)
    reader.obj(0)
    if reader.at != len(reader.data):
        sys.exit("%d bytes after the root object" % (len(reader.data) - reader.at))
    print("\n".join(reader.lines))


main()
