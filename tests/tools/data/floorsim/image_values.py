#!/usr/bin/python3
"""Prints an image's size and how many different RGB values it holds.

    image_values.py IMAGE

Prints "size WxH values N", as Pillow reads the image (PNG, TGA, ...).
"""
import sys

import numpy
from PIL import Image


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    pixels = numpy.asarray(image).reshape(-1, 3)
    print("size %dx%d values %d" % (image.width, image.height, len(numpy.unique(pixels, axis=0))))


if __name__ == "__main__":
    main()
