#!/usr/bin/python3
"""Slab tile data for the world grid's tests, written from the tile format
alone.

  make_tiles.py [OUT]   writes the fixtures into OUT (default: this folder)

A slab's tile data is a "tiles" node: an integer "version" (2) and a blob
"data" holding the chunk header (u32 tag 0xb10bda7a, u32 chunk version 0)
and N x N records of 16 bytes, record (i, j) at 8 + 16 (i N + j), i the
local x index (outer), j the local z index. A record, little-endian: i16
floor, i16 occupant height, i16 height of the local +z edge, i16 height of
the local +x edge (heights in 1/256 unit), u8 surface code, u8 occupant
surface code, u8 code of the local +z edge, u8 code of the local +x edge,
u32 flags (bit 0 indoors).

A "tiles" node is written as a ".tiles" file: its "version" as an i32, then
the bytes of its "data" blob.

From the map slab.map (see its layers below) this writes:
  slab.tiles         the whole 20 x 20 slab
  short.tiles        cut after 25 records and 7 bytes
  tag.tiles          with the chunk tag 0xb10bda7b
  chunkversion.tiles with chunk version 1
  version1.tiles     with "version" 1
  rot0.cells ... rot3.cells  the grid cells the slab writes when placed in
                     the layout cell (2, 3) in each of its four rotations
  short.cells        the cells the short data writes in rotation 0

and from queries.map, the grid of the world's query tests:
  queries.tiles      the whole 20 x 20 slab

A ".cells" file has one line per cell that differs from an empty cell
(surface code 99, everything else 0), sorted by z then x:
  x z floor occupant edge_z edge_x surface occupant_surface edge_z_code
  edge_x_code flags(hex)
A cell owns its +x and +z edges; a record's local +x and +z edges land, as
the grid's SetEdge does, on the cell that owns them once the local axes are
turned into world axes. Heights of 127 units or more are stored as 32512,
lower ones clamped at -128 units and cut to 1/256.
"""

import os
import struct
import sys

SIZE = 20
TAG = 0xB10BDA7A
NO_TILE = 99

# Per layer: character -> values. Heights in 1/256 unit.
FLOOR = {".": 0, "h": 128, "1": 256, "2": 512, "3": 768, "_": -768, "s": 76, "t": 77, "d": -256, "l": -384}
OCCUPANT = {".": (0, 0), "c": (256, 2), "b": (192, 1), "w": (0, 4), "g": (384, 88), "D": (512, 2), "p": (64, 4)}
FLAGS = {".": 0, "#": 0x1, "+": 0x11, "x": 0x80000000}
X_EDGE = {".": (0, 0), "|": (512, 3), ":": (256, 1), "!": (32767, 2), "v": (-256, 0), ",": (1, 0), ";": (128, 1)}
Z_EDGE = {".": (0, 0), "-": (512, 3), "=": (256, 1), "~": (32767, 2), "^": (-256, 0)}
SURFACE = {"d": 0, "w": 1, "m": 2, "s": 3, "a": 4, "x": 66, "f": 77, "g": 88, "c": NO_TILE}
LAYERS = ("floor", "occupant", "flags", "xedge", "zedge", "surface")

# Layout cell (2, 3): its corner, and per rotation the slab's origin cell,
# local x axis and local z axis.
X0, Z0 = 40, 60
PLACEMENTS = (
    ((X0, Z0), (1, 0), (0, 1)),
    ((X0 + 19, Z0), (0, 1), (-1, 0)),
    ((X0 + 19, Z0 + 19), (-1, 0), (0, -1)),
    ((X0, Z0 + 19), (0, -1), (1, 0)),
)


def read_map(path):
    layers, name = {}, None
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("//"):
                continue
            if line in LAYERS:
                name = line
                layers[name] = []
            else:
                layers[name].append(line)
    for name in LAYERS:
        rows = layers[name]
        if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
            sys.exit("layer %s is not %d x %d" % (name, SIZE, SIZE))
    return layers


def records(layers):
    """The records in stored order: i outer, j inner."""
    out = []
    for i in range(SIZE):
        for j in range(SIZE):
            at = {name: layers[name][j][i] for name in LAYERS}
            occupant, occupant_code = OCCUPANT[at["occupant"]]
            x_edge, x_code = X_EDGE[at["xedge"]]
            z_edge, z_code = Z_EDGE[at["zedge"]]
            out.append({
                "floor": FLOOR[at["floor"]], "occupant": occupant, "edge_z": z_edge, "edge_x": x_edge,
                "surface": SURFACE[at["surface"]], "occupant_surface": occupant_code,
                "edge_z_code": z_code, "edge_x_code": x_code, "flags": FLAGS[at["flags"]],
            })
    return out


def pack_record(r):
    return struct.pack("<hhhhBBBBI", r["floor"], r["occupant"], r["edge_z"], r["edge_x"], r["surface"],
                       r["occupant_surface"], r["edge_z_code"], r["edge_x_code"], r["flags"])


def blob(recs, tag=TAG, chunk_version=0):
    return struct.pack("<II", tag, chunk_version) + b"".join(pack_record(r) for r in recs)


def tiles_node(version, data):
    return struct.pack("<i", version) + data


def empty_cell():
    return {"floor": 0, "occupant": 0, "edge_z": 0, "edge_x": 0, "surface": NO_TILE, "occupant_surface": 0,
            "edge_z_code": 0, "edge_x_code": 0, "flags": 0}


def stored_edge(height):
    if height >= 127:
        return 32512
    return int(max(height, -128.0) * 256)  # int() cuts toward zero


def set_edge(grid, x, z, direction, code, height):
    """The wall of cell (x, z) in `direction`; only the four unit steps have one."""
    if direction == (-1, 0):
        owner, field = (x - 1, z), "x"
    elif direction == (0, -1):
        owner, field = (x, z - 1), "z"
    elif direction == (1, 0):
        owner, field = (x, z), "x"
    elif direction == (0, 1):
        owner, field = (x, z), "z"
    else:
        return
    cell = grid.setdefault(owner, empty_cell())
    cell["edge_" + field] = stored_edge(height)
    cell["edge_" + field + "_code"] = code


def place(recs, origin, x_axis, z_axis):
    grid = {}
    for n, r in enumerate(recs):
        i, j = divmod(n, SIZE)
        x = origin[0] + i * x_axis[0] + j * z_axis[0]
        z = origin[1] + i * x_axis[1] + j * z_axis[1]
        cell = grid.setdefault((x, z), empty_cell())
        set_edge(grid, x, z, x_axis, r["edge_x_code"], r["edge_x"] / 256.0)
        set_edge(grid, x, z, z_axis, r["edge_z_code"], r["edge_z"] / 256.0)
        for field in ("floor", "occupant", "surface", "occupant_surface", "flags"):
            cell[field] = r[field]
    return grid


def cells_text(grid):
    lines = []
    for (x, z) in sorted(grid, key=lambda key: (key[1], key[0])):
        c = grid[(x, z)]
        if c == empty_cell():
            continue
        lines.append("%d %d %d %d %d %d %d %d %d %d %x\n" % (
            x, z, c["floor"], c["occupant"], c["edge_z"], c["edge_x"], c["surface"], c["occupant_surface"],
            c["edge_z_code"], c["edge_x_code"], c["flags"]))
    return "".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    recs = records(read_map(os.path.join(here, "slab.map")))
    whole = blob(recs)
    queries = blob(records(read_map(os.path.join(here, "queries.map"))))
    short_records = 25
    files = {
        "slab.tiles": tiles_node(2, whole),
        "short.tiles": tiles_node(2, whole[:8 + 16 * short_records + 7]),
        "tag.tiles": tiles_node(2, blob(recs, tag=TAG + 1)),
        "chunkversion.tiles": tiles_node(2, blob(recs, chunk_version=1)),
        "version1.tiles": tiles_node(1, whole),
        "queries.tiles": tiles_node(2, queries),
    }
    for rotation, (origin, x_axis, z_axis) in enumerate(PLACEMENTS):
        files["rot%d.cells" % rotation] = cells_text(place(recs, origin, x_axis, z_axis)).encode("ascii")
    origin, x_axis, z_axis = PLACEMENTS[0]
    files["short.cells"] = cells_text(place(recs[:short_records], origin, x_axis, z_axis)).encode("ascii")
    for name, data in sorted(files.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
