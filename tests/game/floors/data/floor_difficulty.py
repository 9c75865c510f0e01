#!/usr/bin/python3
"""The floor difficulty's values in single precision, for the world's tests,
worked out from the formulas alone: every operation rounded to float32
through struct, every cut toward zero with int().

  floor_difficulty.py C SHAFT STAGES FIRST LAST

For the chapter of "difficulty" C, index SHAFT in the chapter list and
STAGES floors, one line per floor from FIRST to LAST:
  floor d width height objectives health damage speed spawn object
  nest_alive nest_total nest_interval reward0 reward1 reward2
with the floats as the hexadecimal bits of their float32 and reward g the
floor reward at a rating whose whole part (held to 0..2) is g.
"""

import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def mul(a, b):
    return f32(f32(a) * f32(b))


def add(a, b):
    return f32(f32(a) + f32(b))


def nearest(v):
    return int(add(v, -0.5) if v < 0 else add(v, 0.5))


def values(c, shaft, stages, floor):
    d = floor + c
    fd = f32(float(d))
    width = min(nearest(mul(fd, 0.036)) + 3, 5)
    height = min(nearest(mul(fd, 0.08)) + 3, 5)
    objectives = nearest(mul(fd, 0.015)) + 1 + shaft + (1 if floor == stages - 1 else 0)
    health = int(add(mul(fd, 15.0), 100.0))
    damage = int(add(mul(fd, 20.0), 100.0))
    speed = add(mul(fd, 0.007), 0.9)
    spawn = min(max(mul(add(mul(fd, 3.0), 20.0), 0.01), 0.0), 1.0)
    obj = add(mul(f32(float(c)), 0.15), 1.0)
    # Integer divisions that cut toward zero, as d may be negative.
    alive = int(d / 11) + 1 if d >= 0 else -(-d // 11) + 1
    total = int(d / 5) + 5 if d >= 0 else -(-d // 5) + 5
    interval = add(f32(fd / f32(-15.0)), 6.0)
    v = 150 + 40 * d
    rewards = [int(mul(factor, f32(float(v)))) for factor in (0.5, 1.0, 1.5)]
    return [floor, d, width, height, objectives, health, damage, bits(speed), bits(spawn), bits(obj), alive, total,
            bits(interval)] + rewards


def main():
    c, shaft, stages, first, last = (int(a) for a in sys.argv[1:6])
    for floor in range(first, last + 1):
        print(" ".join(str(v) for v in values(c, shaft, stages, floor)))


if __name__ == "__main__":
    main()
