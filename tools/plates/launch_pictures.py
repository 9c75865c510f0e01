#!/usr/bin/python3
"""launch_pictures: draws the game's launch pictures.

    launch_pictures.py            draw into data/launch/
    launch_pictures.py --check    exit 1 when the committed files differ from
                                  what the script makes (the data build runs
                                  this)

The shell shows one of them over the game from the moment its display is
made until the start-up is done, chosen by the display's long side from its
table (platform/linux/PlatformDisplay.cpp): "Default.png" (480 x 320),
"Default@2x.png" (960 x 640), "Default-568h@2x.png" (1136 x 640),
"Default-667h@2x.png" (1330 x 750), "Default-736h@3x.png" (2208 x 1242),
"Default-Landscape~ipad.png" (1024 x 768) and
"Default-Landscape@2x~ipad.png" (2048 x 1536), all landscape, as the
desktop's screen is. Each is the same picture drawn at its own size: the
main menu's steel wall, a dark band across it holding the game's emblem (the
main menu's "LOGO_DRELVANE", drawn by ui_plate.py, large), and hazard
stripes along the top and bottom edges, as on the start-up's progress bar.
The emblem sits in the middle three quarters of the height, which a display
wider than the picture still shows when the picture is scaled to cover it.
Drawing is exact (no noise, no anti-aliasing), so the same script makes the
same pictures. The data build copies them to the data folder's root, where
the shell reads them before any archive is mounted.

Needs Pillow: run it with Debian's /usr/bin/python3 (python3-pil).
"""

import os
import sys
import tempfile

from PIL import Image, ImageDraw

import ui_plate

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "data", "launch")

# The shell's table: file, long side, short side.
SIZES = (
    ("Default.png", 480, 320),
    ("Default@2x.png", 960, 640),
    ("Default-568h@2x.png", 1136, 640),
    ("Default-667h@2x.png", 1330, 750),
    ("Default-736h@3x.png", 2208, 1242),
    ("Default-Landscape~ipad.png", 1024, 768),
    ("Default-Landscape@2x~ipad.png", 2048, 1536),
)

WALL = (20, 24, 30, 255)
PLATE = (28, 33, 40, 255)
PLATE_RIM = (36, 42, 50, 255)
RIVET = (54, 60, 68, 255)
BAND = (14, 17, 22, 255)


def wall(draw, width, height):
    """The menu's backdrop: steel plates with rivets at their corners, in
    rows split by girders, laid out from the centre so both sides match."""
    pitch = max(16, height // 5)
    inset = max(1, pitch // 32)
    rivet = max(1, pitch // 64)
    cx, cy = width // 2, height // 2
    first_x = cx - pitch * (cx // pitch + 1)
    first_y = cy - pitch * (cy // pitch + 1)
    for top in range(first_y, height, pitch):
        for left in range(first_x, width, pitch):
            draw.rectangle((left + inset, top + inset, left + pitch - 1 - inset, top + pitch - 1 - inset), fill=PLATE,
                           outline=PLATE_RIM)
            near, far = inset + 3 * rivet, pitch - 1 - inset - 3 * rivet
            for rx, ry in ((near, near), (far, near), (near, far), (far, far)):
                draw.rectangle((left + rx - rivet, top + ry - rivet, left + rx + rivet, top + ry + rivet), fill=RIVET)
        girder = max(2, pitch // 16)
        draw.rectangle((0, top - girder // 2, width - 1, top + girder - girder // 2 - 1), fill=BAND)


def hazard(draw, width, top, height):
    """A band of yellow and black hazard stripes across the picture, leaning
    as the progress bar's do."""
    draw.rectangle((0, top, width - 1, top + height - 1), fill=ui_plate.HAZARD_BLACK)
    stripe = max(4, height // 2)
    edge = max(1, height // 10)
    rise = height - 2 * edge
    for left in range(-2 * height, width + 2 * height, 2 * stripe):
        draw.polygon([(left, top + height - 1 - edge), (left + stripe, top + height - 1 - edge),
                      (left + stripe + rise, top + edge), (left + rise, top + edge)], fill=ui_plate.HAZARD_YELLOW)


def launch_picture(width, height):
    image = Image.new("RGBA", (width, height), WALL)
    draw = ImageDraw.Draw(image)
    wall(draw, width, height)
    # The emblem's band, a little above the middle, as the menu's header
    # band is above its panels.
    logo_height = height * 26 // 100
    logo_width = min(width * 62 // 100, logo_height * 16 // 5)
    centre_y = height * 44 // 100
    band = logo_height * 3 // 4
    rim = max(1, height // 240)
    draw.rectangle((0, centre_y - band - rim, width - 1, centre_y + band + rim), fill=ui_plate.PANEL_RIM)
    draw.rectangle((0, centre_y - band, width - 1, centre_y + band), fill=BAND)
    logo = ui_plate.g_title_logo(ui_plate.PANEL, ui_plate.GOLD)(logo_width, logo_height)
    image.alpha_composite(logo, ((width - logo_width) // 2, centre_y - logo_height // 2))
    stripes = max(6, height // 18)
    hazard(draw, width, 0, stripes)
    hazard(draw, width, height - stripes, stripes)
    return image


def draw_into(folder):
    for name, width, height in SIZES:
        launch_picture(width, height).save(os.path.join(folder, name), optimize=True)


def check():
    """Draws in a scratch folder and names every committed picture that
    differs from what it made."""
    drifted = []
    with tempfile.TemporaryDirectory() as scratch:
        draw_into(scratch)
        for name, _, _ in SIZES:
            committed = os.path.join(OUT, name)
            if not ui_plate.same_pixels(os.path.join(scratch, name), committed):
                drifted.append(committed)
    for path in drifted:
        print("launch_pictures: %s differs from what the script makes; run tools/plates/launch_pictures.py" % path,
              file=sys.stderr)
    return 1 if drifted else 0


def main(argv):
    if argv[1:] == ["--check"]:
        return check()
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    draw_into(OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
