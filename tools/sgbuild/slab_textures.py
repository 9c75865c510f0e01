#!/usr/bin/python3
"""slab_textures: draws the textures of the generated floors' slab scenes
and the panel the props wear.

    slab_textures.py            draw into data/archives/data/textures/
    slab_textures.py --check    exit 1 when the committed files differ from
                                what the script makes (the data build runs
                                this)

Three tiling images of 128 x 128, each covering two by two floor cells:
"slab_ground.png" (the open floor: worn concrete slabs with seams),
"slab_deck.png" (indoor floors: riveted metal deck plates with a tread) and
"slab_wall.png" (walls and cover: panels with a dark band and bolts); and
"prop_panel.png", 64 x 64, which every side of the items', weapons',
objects' and doors' boxes wears whole: near white, so the box's colour
shows through, with a thin dark seam round the edge, a bevel lit from the
top left and a fine grain; and "rating_star.png", 64 x 64, the rating
star's slate and gold halves, which the star shifts across to show its
fill; and "muzzle_flash.png", 64 x 64 with alpha, the flare a firearm's
"flash" shows for the moment of a shot: a white-hot core at the muzzle
(the image's top edge) and a flame tapering away from it, warm at its rim,
with a short streak across; its border is clear, so it adds nothing of a
square. The grain is a fixed hash of the pixel, so the
same script makes the same images. Needs Pillow: run it with Debian's /usr/bin/python3 (python3-pil).
"""

import math
import os
import sys

from PIL import Image

SIZE = 128
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "archives", "data", "textures")


def grain(x, y, seed):
    """A fixed value in [-1, 1] for the pixel."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 127.5 - 1.0


def clamp(value):
    return max(0, min(255, int(round(value))))


def paint(pixel, size=SIZE):
    # A pixel of four values makes an image with alpha.
    image = Image.new("RGBA" if len(pixel(0, 0)) == 4 else "RGB", (size, size))
    image.putdata([pixel(x, y) for y in range(size) for x in range(size)])
    return image


def ground(x, y):
    # Four slabs of 64 x 64 (one cell each), each a shade of its own, with
    # dark seams between them.
    sx, sy = x % 64, y % 64
    shade = (0, 6, -5, 3)[(x // 64) + 2 * (y // 64)]
    base = 185 + shade + 10 * grain(x, y, 1) + 4 * grain(x // 4, y // 4, 2)
    if sx < 2 or sy < 2:
        base -= 45
    return (clamp(base), clamp(base + 4), clamp(base - 2))


def deck(x, y):
    # Plates of 32 x 32 with a diagonal tread, rivets in their corners.
    px, py = x % 32, y % 32
    base = 175 + 6 * grain(x, y, 3)
    if (px + py) % 8 < 2:
        base += 18
    if px < 1 or py < 1:
        base -= 40
    if min(px, 31 - px) in (3, 4) and min(py, 31 - py) in (3, 4):
        base += 45
    return (clamp(base - 4), clamp(base), clamp(base + 8))


def wall(x, y):
    # Panels of 64 wide and 128 high: light above, a dark band, bolts.
    px = x % 64
    base = 200 + 8 * grain(x, y, 5) + 5 * grain(x // 8, y // 8, 6)
    if 88 <= y < 104:
        base -= 55
    if px < 2 or y < 2:
        base -= 50
    if px in (6, 7, 56, 57) and y % 32 in (14, 15):
        base += 40
    return (clamp(base + 6), clamp(base), clamp(base - 10))


PANEL = 64


def panel(x, y):
    # A seam at the very edge, then a bevel three pixels wide: lighter on
    # the top and left, darker on the bottom and right; the face between
    # is near white with a fine grain.
    edge = min(x, y, PANEL - 1 - x, PANEL - 1 - y)
    base = 232 + 5 * grain(x, y, 7) + 3 * grain(x // 4, y // 4, 8)
    if edge < 1:
        base = 150
    elif edge < 4:
        base += 18 if min(x, y) == edge else -38
    return (clamp(base), clamp(base), clamp(base))


def rating_star(x, y):
    """The rating star's two halves: slate (an unearned share) on the left,
    gold on the right with a pale rim where the gold begins, each lighter
    at the top."""
    t = y / (PANEL - 1)
    if x < PANEL // 2:
        return (clamp(92 - 46 * t), clamp(100 - 50 * t), clamp(122 - 56 * t))
    if x < PANEL // 2 + 2:
        return (255, 246, 200)
    return (clamp(255 - 12 * t), clamp(224 - 84 * t), clamp(112 - 92 * t))


def muzzle_flash(x, y):
    """The flare along the image's height (t = 0 at the muzzle), across its
    width (u = -1 .. 1): a core, a tapering flame and a streak across,
    faded out to nothing at the border."""
    # The border pixels sit at u = -1 or 1, t = 0 or 1, where the fade is 0.
    u = x / (PANEL - 1) * 2.0 - 1.0
    t = y / (PANEL - 1)
    core = math.exp(-((u / 0.3) ** 2 + ((t - 0.15) / 0.12) ** 2))
    width = 0.05 + 0.9 * math.sqrt(t) * (1.0 - t)
    flame = math.exp(-2.0 * (u / width) ** 2) * (1.0 - t) ** 0.8
    streak = math.exp(-(((t - 0.15) / 0.035) ** 2)) * (1.0 - abs(u)) ** 2 * 0.7
    edge = min(1.0, (1.0 - abs(u)) * 8.0) * min(1.0, t * 12.0) * min(1.0, (1.0 - t) * 8.0)
    alpha = min(1.0, max(core, flame, streak)) * edge
    # White where it is hottest, a warm orange where it thins out.
    heat = min(1.0, core + 0.5 * flame)
    return (255, clamp(170 + 85 * heat), clamp(70 + 185 * heat), clamp(255 * alpha))


IMAGES = {
    "slab_ground.png": (ground, SIZE),
    "slab_deck.png": (deck, SIZE),
    "slab_wall.png": (wall, SIZE),
    "prop_panel.png": (panel, PANEL),
    "rating_star.png": (rating_star, PANEL),
    "muzzle_flash.png": (muzzle_flash, PANEL),
}




def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        print(__doc__, file=sys.stderr)
        return 2
    stale = []
    for name, (pixel, size) in IMAGES.items():
        path = os.path.join(OUT, name)
        want = paint(pixel, size)
        if check:
            try:
                have = Image.open(path).convert(want.mode)
            except OSError:
                stale.append(name)
                continue
            if have.size != want.size or have.tobytes() != want.tobytes():
                stale.append(name)
        else:
            want.save(path, "PNG")
    if stale:
        print("slab_textures.py: stale: " + ", ".join(stale) + "; run tools/sgbuild/slab_textures.py",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
