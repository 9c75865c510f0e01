#!/usr/bin/python3
"""Reads a scene-graph resource file independently of the engine and prints
its tree, one object a line, indented two spaces per level.

  sgfile.py FILE

The file: u32 file tag 0x1A2B3C4D, u32 version 0x10010..0x10045, one tagged
object: u32 tag (four characters in reading order), u32 size of the body, a
u32 object version once the record "NFO0" of size 0 has made the stream
versioned, then the body. Reals are signed 16.16 fixed words; all words are
little-endian.

Bodies:
  every object  u16 n, n name bytes with a zero; u32 flags; above 0x10023 the
                property block (u32 count, per entry a name and a tagged
                value); from 0x10044 a u32 layer mask
  "SGGR" group  the common part; from 0x10019 an i32 active child; u32 child
                count; the children
  "SGNO" node   the group's body, then the spatial part
  "SGSP"        the common part, then the spatial part
  "SGCA" camera the spatial object's body, then aspect, fov, near, far
  spatial part  radius, centre (3), box half extents (3), matrix (12); from
                0x10028 a u8 billboard mode; the controller, a tagged object
  "ANIM", "#RES" nothing
The values the property blocks of these tests use: "SI32" (4 bytes) and
"STRI" (a string). The reader checks that every body ends at its size.
"""

import struct
import sys

FILE_TAG = 0x1A2B3C4D


def fixed(word):
    value = word / 65536.0
    return "%g" % value


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.versioned = False
        self.version = 0
        self.lines = []

    def take(self, n):
        if self.at + n > len(self.data):
            sys.exit("short file at %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def real(self):
        return fixed(self.i32())

    def vec(self, n):
        return "(" + ",".join(self.real() for _ in range(n)) + ")"

    def string(self):
        count = self.u16()
        raw = self.take(count)
        if count and raw[-1] != 0:
            sys.exit("string without its zero at %d" % self.at)
        return raw[:-1].decode("latin-1") if count else ""

    def record(self):
        tag = self.take(4).decode("latin-1")
        size = self.u32()
        while tag == "NFO0" and size == 0:
            self.versioned = True
            tag = self.take(4).decode("latin-1")
            size = self.u32()
        start = self.at
        if self.versioned:
            self.u32()
        return tag, size, start

    def end(self, tag, size, start):
        if self.at - start != size:
            sys.exit("%s: body of %d bytes, size says %d" % (tag, self.at - start, size))

    def value(self):
        tag, size, start = self.record()
        if tag == "SI32":
            text = "%d" % self.i32()
        elif tag == "STRI":
            text = '"%s"' % self.string()
        else:
            sys.exit("unexpected value kind " + tag)
        self.end(tag, size, start)
        return tag, text

    def common(self, tag, depth):
        name = self.string()
        flags = self.u32()
        entries = []
        if self.version > 0x10023:
            for _ in range(self.u32()):
                entry = self.string()
                kind, text = self.value()
                entries.append("%s%s %s %s" % ("  " * (depth + 1), entry, kind, text))
        mask = self.u32() if self.version >= 0x10044 else 0
        self.lines.append("%s%s '%s' flags=%d mask=%d" % ("  " * depth, tag, name, flags, mask))
        self.lines.extend(entries)
        return len(self.lines) - 1 - len(entries)

    def spatial(self, depth):
        line = "  " * (depth + 1) + "radius=%s centre=%s half=%s" % (self.real(), self.vec(3), self.vec(3))
        rows = [self.vec(3) for _ in range(4)]
        line += " axes=%s translation=%s" % ("".join(rows[:3]), rows[3])
        if self.version >= 0x10028:
            line += " billboard=%d" % self.u8()
        self.lines.append(line)
        self.obj(depth + 1)

    def obj(self, depth):
        tag, size, start = self.record()
        if tag in ("SGGR", "SGNO"):
            line = self.common(tag, depth)
            if self.version >= 0x10019:
                self.lines[line] += " active=%d" % self.i32()
            for _ in range(self.u32()):
                self.obj(depth + 1)
            if tag == "SGNO":
                self.spatial(depth)
        elif tag in ("SGSP", "SGCA"):
            self.common(tag, depth)
            self.spatial(depth)
            if tag == "SGCA":
                self.lines.append("  " * (depth + 1) + "aspect=%s fov=%s near=%s far=%s" %
                                  (self.real(), self.real(), self.real(), self.real()))
        elif tag == "SGOB":
            self.common(tag, depth)
        elif tag in ("ANIM", "#RES"):
            self.lines.append("  " * depth + tag)
        else:
            sys.exit("unknown tag " + tag)
        self.end(tag, size, start)


def main():
    with open(sys.argv[1], "rb") as f:
        reader = Reader(f.read())
    file_tag = reader.u32()
    reader.version = reader.u32()
    if file_tag != FILE_TAG or not 0x10010 <= reader.version <= 0x10045:
        sys.exit("not a resource file: %08x %08x" % (file_tag, reader.version))
    print("file %08x" % reader.version)
    reader.obj(0)
    if reader.at != len(reader.data):
        sys.exit("%d bytes after the root object" % (len(reader.data) - reader.at))
    print("\n".join(reader.lines))


main()
