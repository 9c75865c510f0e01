#!/usr/bin/python3
"""plates: packs PNG images into one atlas PNG and a plate file.

    plates.py <out.plate> <out.png> <image>... [options]

Each <image> is a PNG file, NAME=file.png, or a folder (every *.png in it,
sorted by name). A tile is named NAME when given, else after its file name
without the extension. The images are packed onto shelves (tallest first) in
the smallest power-of-two texture that holds them, at most --max-size on a
side, with --padding transparent pixels between them. A small opaque white
block is packed as well and its centre becomes the tile "flatbox", the plate's
solid tile (--no-flat leaves it out).

The plate file is version 4 of the 'BPLT' chunk that the engine reads
(engine/draw2d/DrawPlate.h): the tag 0x42504C54 as a multi-character constant
(on disk 54 4C 50 42), the texture size, the five options, the tile count, and
one record per tile: u, v, du, dv as 16.16 fractions of the texture, two
unused u16 words, the tile flags and the name (u16 count with the terminating
zero, the bytes, the zero). The tiles are written in name order, "flatbox"
last. Options: 2 is linear filtering (on unless --nearest), 3 keeps the
texture's alpha (unless --ignore-alpha), 4 is always 1, 5 asks for mipmaps
(--mipmap).

Needs Pillow: run it with Debian's /usr/bin/python3 (python3-pil).
"""

import argparse
import os
import struct
import sys

from PIL import Image

TAG = 0x42504C54
VERSION = 4
MAX_TILES = 0x4000
FLAT_NAME = "flatbox"
FLAT_SIZE = 4


class Tile:
    def __init__(self, name, image):
        self.name = name
        self.image = image
        self.x = 0
        self.y = 0


def fail(message):
    print("plates: " + message, file=sys.stderr)
    sys.exit(1)


def load_image(name, path):
    try:
        with Image.open(path) as image:
            return Tile(name, image.convert("RGBA"))
    except (OSError, ValueError) as error:
        fail("cannot read '%s': %s" % (path, error))


def collect(inputs):
    tiles = []
    for item in inputs:
        name = None
        if "=" in item and not os.path.exists(item):
            name, item = item.split("=", 1)
        if os.path.isdir(item):
            if name:
                fail("a folder takes no name: '%s'" % item)
            for entry in sorted(os.listdir(item)):
                if entry.lower().endswith(".png"):
                    tiles.append(load_image(os.path.splitext(entry)[0], os.path.join(item, entry)))
        else:
            tiles.append(load_image(name or os.path.splitext(os.path.basename(item))[0], item))
    seen = set()
    for tile in tiles:
        key = tile.name.lower()
        if not tile.name or len(tile.name.encode("utf-8")) > 1000:
            fail("tile names must have 1 to 1000 bytes: '%s'" % tile.name)
        if key in seen or key == FLAT_NAME:
            # The engine keeps the first tile of a name, letter case aside,
            # and takes "flatbox" as the plate's solid tile.
            fail("tile name used twice or reserved: '%s'" % tile.name)
        seen.add(key)
    return tiles


def shelf_pack(tiles, width, height, padding):
    """Places the tiles on shelves, tallest first; False when they do not fit."""
    x = y = shelf = 0
    for tile in sorted(tiles, key=lambda t: (-t.image.height, -t.image.width, t.name)):
        w, h = tile.image.size
        if x + w > width:
            x, y, shelf = 0, y + shelf + padding, 0
        if w > width or y + h > height:
            return False
        tile.x, tile.y = x, y
        x += w + padding
        shelf = max(shelf, h)
    return True


def pack(tiles, padding, max_size):
    """The smallest power-of-two texture (by area, then the squarer) that holds the tiles."""
    sizes = []
    side = 1
    while side <= max_size:
        sizes.append(side)
        side *= 2
    candidates = sorted(((w, h) for w in sizes for h in sizes), key=lambda s: (s[0] * s[1], abs(s[0] - s[1]), -s[0]))
    for width, height in candidates:
        if shelf_pack(tiles, width, height, padding):
            return width, height
    fail("the images do not fit in %d x %d" % (max_size, max_size))


def fixed(pixels, size):
    """A pixel position or extent as a 16.16 fraction of `size` pixels."""
    return (pixels * 65536 + size // 2) // size


def tile_record(name, x, y, w, h, width, height, flags):
    encoded = name.encode("utf-8")
    record = struct.pack("<iiiiHHI", fixed(x, width), fixed(y, height), fixed(w, width), fixed(h, height), 0, 0, flags)
    return record + struct.pack("<H", len(encoded) + 1) + encoded + b"\0"


def main():
    parser = argparse.ArgumentParser(description="Packs PNG images into an atlas PNG and a plate file.")
    parser.add_argument("plate", help="the plate file to write")
    parser.add_argument("texture", help="the atlas PNG to write")
    parser.add_argument("images", nargs="+", help="PNG files, NAME=file.png, or folders of PNG files")
    parser.add_argument("--padding", type=int, default=1, help="transparent pixels between images (1)")
    parser.add_argument("--max-size", type=int, default=2048, help="largest side of the texture (2048)")
    parser.add_argument("--flags", type=lambda text: int(text, 0), default=0, help="flags of every tile (0)")
    parser.add_argument("--nearest", action="store_true", help="option 2 off: no linear filtering")
    parser.add_argument("--ignore-alpha", action="store_true", help="option 3 off: the texture's alpha is ignored")
    parser.add_argument("--mipmap", action="store_true", help="option 5 on: mipmaps")
    parser.add_argument("--no-flat", action="store_true", help="no \"flatbox\" tile")
    args = parser.parse_args()
    if args.padding < 0 or args.max_size < 1:
        fail("padding must be 0 or more and the largest side 1 or more")

    tiles = collect(args.images)
    flat = None
    if not args.no_flat:
        flat = Tile(FLAT_NAME, Image.new("RGBA", (FLAT_SIZE, FLAT_SIZE), (255, 255, 255, 255)))
    packed = tiles + ([flat] if flat else [])
    if len(packed) > MAX_TILES:
        fail("%d tiles; a plate holds at most %d" % (len(packed), MAX_TILES))
    width, height = pack(packed, args.padding, args.max_size)

    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for tile in packed:
        atlas.paste(tile.image, (tile.x, tile.y))

    records = []
    for tile in sorted(tiles, key=lambda t: t.name):
        w, h = tile.image.size
        records.append(tile_record(tile.name, tile.x, tile.y, w, h, width, height, args.flags))
    if flat:
        # The centre of the block, so that filtering never reaches its edge.
        inset = FLAT_SIZE // 4
        records.append(tile_record(FLAT_NAME, flat.x + inset, flat.y + inset, FLAT_SIZE - 2 * inset,
                                   FLAT_SIZE - 2 * inset, width, height, 0))
    options = (0, 0 if args.nearest else 1, 0 if args.ignore_alpha else 1, 1, 1 if args.mipmap else 0)
    header = struct.pack("<IIii5III", TAG, VERSION, width, height, *options, len(records), 0)

    atlas.save(args.texture, "PNG", optimize=False)
    with open(args.plate, "wb") as out:
        out.write(header + b"".join(records))
    print("%s: %d tiles on %d x %d" % (args.plate, len(records), width, height))


if __name__ == "__main__":
    main()
