#!/usr/bin/python3
"""Static collision files ("STCO") of the resource factory, read and written
independently of the engine.

  stco.py write SPEC.json OUT      write the collision that SPEC describes
                                   (a list of SPECs: OUT.0, OUT.1, ...)
  stco.py read FILE [--raw]        print what FILE holds, one fact a line

A SPEC gives "version" (the file version; 0 with "raw": true for the raw
form), the grid ("bits", "size", "offset"; versions from 0x10022 to 0x10034
store only size[0], older ones none, which leaves the default grid 16, 0, 16
of cell size 21 and offset 16384) and "triangles" as lists of three
vertices. Triangles whose normal points up (y > 0.7) file as ground, the
rest as walls, in every cell their box reaches. Optional: "neighbours" per
triangle, "bounds", "flags", and "corrupt" to break one field on purpose.
"""

import json
import math
import struct
import sys

FILE_TAG = 0x1A2B3C4D
MAX_CELLS, MAX_INDICES, MAX_BUCKETS, MAX_TRIANGLES = 200000, 600000, 32768, 100000


def fixed(v):
    word = int(v * 65536.0)  # truncated toward zero, as the engine does
    return max(-0x80000000, min(0x7FFFFFFF, word))


def unfixed(word):
    return word / 65536.0


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v] if length > 1e-12 else [0.0, 0.0, 0.0]


class Out:
    def __init__(self, raw):
        self.raw = raw
        self.data = bytearray()

    def u32(self, *words):
        for w in words:
            self.data += struct.pack("<I", w & 0xFFFFFFFF)

    def real(self, *values):
        for v in values:
            self.data += struct.pack("<f", v) if self.raw else struct.pack("<i", fixed(v))


class Grid:
    def __init__(self, bits, size, offset):
        self.bits, self.size, self.offset = bits, size, offset
        self.shifts = [bits[1] + bits[2], bits[2], 0]

    def index(self, axis, x):
        if self.bits[axis] == 0 or not self.size[axis] > 0:
            return 0
        i = math.floor((x + self.offset[axis]) / self.size[axis])
        return max(0, min((1 << self.bits[axis]) - 1, i))

    def key(self, idx):
        return sum(idx[a] << self.shifts[a] for a in range(3) if self.bits[a])


def build_cells(spec, grid):
    cells = {}
    for t, tri in enumerate(spec["triangles"]):
        n = normalise(cross(sub(tri[1], tri[0]), sub(tri[2], tri[0])))
        group = 0 if n[1] > 0.7 else 1
        ranges = []
        for a in range(3):
            lo = min(v[a] for v in tri)
            hi = max(v[a] for v in tri)
            ranges.append(range(grid.index(a, lo), grid.index(a, hi) + 1))
        for x in ranges[0]:
            for y in ranges[1]:
                for z in ranges[2]:
                    cells.setdefault(grid.key([x, y, z]), ([], []))[group].append(t)
    out, indices = [], []
    for key in sorted(cells):
        ground, walls = cells[key]
        out.append([key, len(indices), len(ground), len(walls)])
        indices += ground + walls
    return out, indices


def triangle_body(o, spec, t, tri, version):
    flags = spec.get("flags", [1] * len(spec["triangles"]))[t]
    o.u32(flags)
    for v in tri:
        o.real(*v)
    if o.raw or version >= 0x10021:
        o.u32(*spec.get("neighbours", [[-1, -1, -1]] * len(spec["triangles"]))[t])
    n = normalise(cross(sub(tri[1], tri[0]), sub(tri[2], tri[0])))
    o.real(*n)
    o.real(-(n[0] * tri[0][0] + n[1] * tri[0][1] + n[2] * tri[0][2]))
    o.u32(0x100 + t, 1000 + t)  # value, identifier


def write(spec):
    version = spec.get("version", 0x10045)
    raw = spec.get("raw", False)
    if version >= 0x10035 or raw:
        grid = Grid(spec["bits"], spec["size"], spec["offset"])
    elif version >= 0x10022:
        s = spec["size"][0]
        grid = Grid([16, 0, 16], [s, s, s], [16384.0] * 3)
    else:
        grid = Grid([16, 0, 16], [21.0] * 3, [16384.0] * 3)
    cells, indices = build_cells(spec, grid)
    corrupt = spec.get("corrupt", {})
    if "run" in corrupt:
        cells[corrupt["run"]][3] += len(indices)
    if "index" in corrupt:
        indices[corrupt["index"]] = len(spec["triangles"]) + 5
    buckets = spec.get("buckets", 8)
    tris = spec["triangles"]

    o = Out(raw)
    o.u32(len(cells))
    if not raw and version < 0x10026:
        o.u32(len(tris))
    o.u32(len(indices), buckets)
    if raw or version >= 0x10035:
        o.u32(*grid.bits)
        o.real(*grid.size)
        o.real(*grid.offset)
    elif version >= 0x10022:
        o.real(grid.size[0])
    lengths = [0] * buckets
    for c in cells:
        lengths[c[0] & (buckets - 1)] += 1
    o.u32(*lengths)
    for c in cells:
        o.u32(*c)
    stride = spec.get("stride", 120)
    count = spec.get("count", len(tris))
    if raw:
        o.u32(count, stride)
        for t, tri in enumerate(tris):
            triangle_body(o, spec, t, tri, version)
    elif version >= 0x10026:
        body = Out(False)
        body.u32(count, stride)
        for t, tri in enumerate(tris):
            triangle_body(body, spec, t, tri, version)
        o.data += b"TRAR" + struct.pack("<I", len(body.data)) + body.data
    else:
        for t, tri in enumerate(tris):
            triangle_body(o, spec, t, tri, version)
    if not raw or indices:
        o.u32(*indices)
    if raw or version >= 0x10036:
        lo, hi = spec.get("bounds", [[-1, -2, -3], [4, 5, 6]])
        o.real(*lo)
        o.real(*hi)
    if raw:
        return bytes(o.data)
    return struct.pack("<II", FILE_TAG, version) + b"STCO" + struct.pack("<I", len(o.data)) + bytes(o.data)


class In:
    def __init__(self, data, at, raw):
        self.data, self.at, self.raw = data, at, raw

    def u32(self, n=1):
        words = struct.unpack_from("<%dI" % n, self.data, self.at)
        self.at += 4 * n
        return list(words)

    def i32(self, n=1):
        words = struct.unpack_from("<%di" % n, self.data, self.at)
        self.at += 4 * n
        return list(words)

    def real(self, n=1):
        if self.raw:
            values = struct.unpack_from("<%df" % n, self.data, self.at)
        else:
            values = [unfixed(w) for w in struct.unpack_from("<%di" % n, self.data, self.at)]
        self.at += 4 * n
        return list(values)


def fmt(values):
    return " ".join("%g" % (v + 0.0) for v in values)  # -0 prints as 0


def read(data, raw):
    lines = []
    if raw:
        r = In(data, 0, True)
        version = 0x10045
    else:
        tag, version = struct.unpack_from("<II", data, 0)
        assert tag == FILE_TAG, "file tag"
        assert data[8:12] == b"STCO", "object tag"
        size = struct.unpack_from("<I", data, 12)[0]
        assert size == len(data) - 16, "record size"
        r = In(data, 16, False)
    cells_n = r.u32()[0]
    assert cells_n <= MAX_CELLS
    legacy = r.u32()[0] if not raw and version < 0x10026 else None
    indices_n, buckets_n = r.u32(2)
    assert indices_n <= MAX_INDICES and buckets_n <= MAX_BUCKETS
    if raw or version >= 0x10035:
        lines.append("bits " + fmt(r.u32(3)))
        lines.append("size " + fmt(r.real(3)))
        lines.append("offset " + fmt(r.real(3)))
    elif version >= 0x10022:
        lines.append("size " + fmt(r.real(1)))
    chains = r.u32(buckets_n)
    assert sum(chains) == cells_n, "chain lengths add up to the cells"
    lines.append("buckets %d" % buckets_n)
    for _ in range(cells_n):
        key, first, ground, walls = r.u32(4)
        assert first + ground + walls <= indices_n, "cell run inside the index list"
        lines.append("cell %d %d %d %d" % (key, first, ground, walls))
    if legacy is not None:
        count = legacy
    elif raw:
        count, stride = r.u32(2)
        assert 1 <= count <= MAX_TRIANGLES and 24 <= stride <= 1024
        lines.append("stride %d" % stride)
    else:
        assert data[r.at:r.at + 4] == b"TRAR", "triangle array record"
        size = struct.unpack_from("<I", data, r.at + 4)[0]
        r.at += 8
        end = r.at + size
        count, stride = r.u32(2)
        assert 1 <= count <= MAX_TRIANGLES and 24 <= stride <= 1024
        lines.append("stride %d" % stride)
    for t in range(count):
        flags = r.u32()[0]
        verts = r.real(9)
        neighbours = r.i32(3) if raw or version >= 0x10021 else [-1, -1, -1]
        plane = r.real(4)
        value, ident = r.u32(2)
        for n in neighbours:
            assert -1 <= n < count, "neighbour in range"
        lines.append("triangle %d flags %d v %s n %s plane %s value %d id %d" %
                     (t, flags, fmt(verts), fmt(neighbours), fmt(plane), value, ident))
    if legacy is None and not raw:
        assert r.at == end, "triangle array record size"
    indices = r.u32(indices_n) if indices_n or not raw else []
    for i in indices:
        assert i < count, "index in range"
    lines.append("indices " + fmt(indices))
    if raw or version >= 0x10036:
        lines.append("bounds " + fmt(r.real(3)) + " " + fmt(r.real(3)))
    assert r.at == len(data), "nothing after the collision"
    return lines


def main():
    if sys.argv[1] == "write":
        with open(sys.argv[2]) as f:
            specs = json.load(f)
        # A list of specs writes OUT.0, OUT.1, ... in one run.
        many = isinstance(specs, list)
        for n, spec in enumerate(specs if many else [specs]):
            # Plane arithmetic in floats, signed zeros included, as the engine's.
            spec["triangles"] = [[[float(c) for c in v] for v in t] for t in spec["triangles"]]
            with open(sys.argv[3] + (".%d" % n if many else ""), "wb") as f:
                f.write(write(spec))
    elif sys.argv[1] == "read":
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        print("\n".join(read(data, "--raw" in sys.argv[3:])))


if __name__ == "__main__":
    main()
