#!/usr/bin/python3
"""Compares two frames as Pillow reads them (PNG, TGA, ...), as RGB.

    compare_frames.py A B

Prints "size AWxAH BWxBH", then, when the sizes agree, "within2 F" (the
fraction of pixels whose channels all differ by at most 2 levels) and
"maxdiff N" (the largest difference of any channel).
"""
import sys

import numpy
from PIL import Image


def main():
    a = Image.open(sys.argv[1]).convert("RGB")
    b = Image.open(sys.argv[2]).convert("RGB")
    print("size %dx%d %dx%d" % (a.width, a.height, b.width, b.height))
    if a.size != b.size:
        return
    diff = numpy.abs(numpy.asarray(a, dtype=numpy.int16) - numpy.asarray(b, dtype=numpy.int16))
    within = (diff.max(axis=2) <= 2).mean()
    print("within2 %.6f" % within)
    print("maxdiff %d" % diff.max())


if __name__ == "__main__":
    main()
