#!/usr/bin/python3
"""pillow_pixels.py OUTDIR MODE FILE [MODE FILE ...]: decodes each FILE with
Pillow, converts it to MODE ("RGBA", "RGB", "L", "LA"), writes the raw pixel
bytes (rows top first) to OUTDIR/<n>.raw for the n-th file (from 0) and
prints "width height" for each on its own line. The image tests' reference
decoder; one run takes many files, since starting Python is the slow part."""

import os
import sys

from PIL import Image

out = sys.argv[1]
pairs = sys.argv[2:]
for n in range(len(pairs) // 2):
    image = Image.open(pairs[2 * n + 1]).convert(pairs[2 * n])
    with open(os.path.join(out, "%d.raw" % n), "wb") as f:
        f.write(image.tobytes())
    print(image.size[0], image.size[1])
