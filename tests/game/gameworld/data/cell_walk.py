#!/usr/bin/python3
"""The grid cells a segment crosses, for the world's query tests, worked out
from the walking rules alone (Amanatides and Woo's traversal in the x/z
plane, in exact rational arithmetic).

  cell_walk.py SEGMENTS    one segment a line: x0 z0 x1 z1, each the
                           decimal text of a single-precision value

A point (x, z) lies in the cell (floor(x), floor(z)). The walk starts in the
start point's cell and steps one cell at a time toward the end point's cell,
always across the nearer cell border along the segment; where an x border
and a z border are crossed at the same point it steps in z first. It ends in
the end point's cell.

For each segment one line: the smallest distance, as a fraction of the
segment, between the x and the z border compared at any step (a small one
means a near tie, where rounding may choose the other cell), then the cells
in order as x,z pairs separated by spaces.
"""

import math
import struct
import sys
from fractions import Fraction


def single(word):
    """The single-precision value a decimal text names, exactly."""
    return Fraction(struct.unpack("<f", struct.pack("<f", float(word)))[0])


def walk(x0, z0, x1, z1):
    cx, cz = math.floor(x0), math.floor(z0)
    ex, ez = math.floor(x1), math.floor(z1)
    dx, dz = x1 - x0, z1 - z0
    step_x = (ex > cx) - (ex < cx)
    step_z = (ez > cz) - (ez < cz)
    # The segment parameter (0 at the start, 1 at the end) of the next x and
    # z border, and the parameter between two borders of one axis.
    if step_x > 0:
        next_x = (cx + 1 - x0) / dx
    elif step_x < 0:
        next_x = (x0 - cx) / -dx
    else:
        next_x = None
    if step_z > 0:
        next_z = (cz + 1 - z0) / dz
    elif step_z < 0:
        next_z = (z0 - cz) / -dz
    else:
        next_z = None
    delta_x = 1 / abs(dx) if step_x else None
    delta_z = 1 / abs(dz) if step_z else None
    cells = [(cx, cz)]
    gap = None
    while (cx, cz) != (ex, ez):
        if next_x is not None and next_z is not None:
            here = abs(next_x - next_z)
            gap = here if gap is None else min(gap, here)
        if next_z is None or (next_x is not None and next_x < next_z):
            cx += step_x
            next_x += delta_x
        else:
            cz += step_z
            next_z += delta_z
        cells.append((cx, cz))
    return cells, gap


def main():
    out = []
    with open(sys.argv[1], encoding="ascii") as f:
        for line in f:
            x0, z0, x1, z1 = (single(word) for word in line.split())
            cells, gap = walk(x0, z0, x1, z1)
            gap_text = "%.9g" % float(gap) if gap is not None else "inf"
            out.append(gap_text + " " + " ".join("%d,%d" % cell for cell in cells))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
