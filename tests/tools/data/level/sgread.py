#!/usr/bin/python3
"""Reads a scene-graph resource file as the stored formats describe it and
prints its group tree and the grid of every grid culler, one fact a line.

    sgread.py FILE

Layout: u32 file tag 0x1A2B3C4D, u32 version, then one object record: four
tag characters, u32 body size, body. Before the first record of a versioned
class the stream holds the marker "NFO0" and a zero word; from there on every
record's body starts with its u32 object version. Every scene-graph
body starts with the common part: u16 n, n name bytes with the zero, u32
flags, u32 property count (0 expected here), u32 layer mask. A group ("SGGR",
and the culler "SGG2") goes on with i32 active child, u32 child count and the
child records. The grid culler then holds bounds minimum, bounds maximum and
origin (3 reals each), u32 columns, u32 rows, real X scale, real Z scale, u32
cell count n, n x (u32 flags, box minimum, box maximum), n x u32 position
map. Reals are signed 16.16 fixed-point words; all numbers little-endian.
"""

import struct
import sys


class Reader:
    def __init__(self, data, at=0, end=None, stream=None):
        self.data = data
        self.at = at
        self.end = len(data) if end is None else end
        # Shared by the readers of one file: whether the marker was seen.
        self.stream = {"versioned": False} if stream is None else stream

    def take(self, n):
        if self.at + n > self.end:
            raise ValueError("record cut short at byte %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def real(self):
        return self.i32() / 65536.0

    def vec(self):
        return tuple(self.real() for _ in range(3))

    def string(self):
        n = struct.unpack("<H", self.take(2))[0]
        text = self.take(n)
        return text[:-1].decode("ascii") if n else ""


def record(reader):
    """One record: (tag, object version or None, body reader); the outer
    reader moves past it."""
    tag = reader.take(4).decode("latin-1")
    if tag == "NFO0":
        reader.u32()
        reader.stream["versioned"] = True
        tag = reader.take(4).decode("latin-1")
    size = reader.u32()
    body = Reader(reader.data, reader.at, reader.at + size, reader.stream)
    reader.take(size)
    version = body.u32() if reader.stream["versioned"] else None
    return tag, version, body


def common(body):
    """The name and flags; the properties are read only for groups, which
    carry none here."""
    name = body.string()
    flags = body.u32()
    return name, flags


def group(body, name, depth, out):
    if body.u32():
        raise ValueError("properties on group '%s' are not read here" % name)
    body.u32()  # layer mask
    body.i32()  # active child
    for _ in range(body.u32()):
        tag, _, child = record(body)
        show(tag, child, depth + 1, out)


def grid(body, name, out):
    lo, hi, origin = body.vec(), body.vec(), body.vec()
    columns, rows = body.u32(), body.u32()
    sx, sz = body.real(), body.real()
    count = body.u32()
    out.append("grid %s: %d x %d from (%g, %g) scale %.4f x %.4f, height %g..%g, %d cells"
               % (name, columns, rows, origin[0], origin[2], sx, sz, lo[1], hi[1], count))
    for i in range(count):
        flags = body.u32()
        a, b = body.vec(), body.vec()
        out.append("cell %d: flags 0x%x box (%g, %g, %g)..(%g, %g, %g)" % ((i, flags) + a + b))
    out.append("map " + " ".join(str(body.i32()) for _ in range(count)))


def show(tag, body, depth, out):
    name, _ = common(body)
    out.append("%s%s '%s'" % ("  " * depth, tag, name))
    if tag not in ("SGGR", "SGG2"):
        return
    group(body, name, depth, out)
    if tag == "SGG2":
        grid(body, name, out)


def main():
    data = open(sys.argv[1], "rb").read()
    reader = Reader(data)
    if reader.u32() != 0x1A2B3C4D:
        raise ValueError("not a resource file")
    reader.u32()
    tag, _, body = record(reader)
    out = []
    show(tag, body, 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
