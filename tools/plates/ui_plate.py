#!/usr/bin/python3
"""ui_plate: draws the front end's generated images and packs its plate.

    ui_plate.py            draw into data/art/ui/, then pack the plate
    ui_plate.py --check    exit 1 when the committed files differ from what
                           the script makes (the data build runs this)

Draws, with Pillow, the images of data/art/ui/ that are made rather than
painted: the light blobs "LIGHTBLOB_ADD" (an ordinary light: a white glow
fading to black, added to the scene) and "LIGHTBLOB" (a dark light: white,
its shape in the alpha channel), radial gradients of 64 x 64; and the
dialogue portraits of the soldier, "soldier_NEUTRAL" and "soldier_angry"
(48 x 48), with its speaker orb "soldier_ORB" (24 x 24); the icons of the
items and equipment (32 x 32): "ICON_HEAL", "ICON_CREDITS", "ICON_AMMO",
"ICON_UPGRADE", "ICON_KEY", "ICON_LOCKED", "ICON_HAT", "ICON_GADGET" and
"ICON_PERK", and of the weapons, "ICON_PISTOL", "ICON_SHOTGUN",
"ICON_RIFLE", "ICON_FLAMETHROWER", "ICON_BLADE" and "ICON_GRENADE"; the icons that float over a character, "HEART_STATE_1" (health
given back) and "ICON_CURRENCY" (a credit coin) (24 x 24); and the tutorial
arrow's two parts, "ARROW_HEAD" (32 x 32, pointing up) and "ARROW_BODY"
(16 x 32, a shaft that stretches), white so that the arrow takes its colour
when drawn; the start-up's progress bar "BIOHAZARD_SPINNER" (200 x 40,
hazard stripes); and the controller prompts (32 x 32): the face buttons
"IOS_A", "IOS_B", "IOS_X" and "IOS_Y", the shoulder buttons "IOS_L1" and
"IOS_R1", the trigger "IOS_R2", "IOS_PAUSE", "IOS_LSTICK" and "IOS_DPAD". It also draws the
loading screens' two pictures, "loading_corridor" and "loading_shaft" (512
x 256), straight into data/archives/frontend/ui/ beside the plate, since
they are shown whole. It then packs every
image of data/art/ui/ (the painted ones too) with tools/plates into the
front end's plate, data/archives/frontend/ui/ui.plate and ui.png: the tiles
of "/game.ui.atlas". Drawing is exact (no noise, no anti-aliasing), so the
same script makes the same images.

Needs Pillow: run it with Debian's /usr/bin/python3 (python3-pil).
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "data", "art", "ui")
PLATE = os.path.join(ROOT, "data", "archives", "frontend", "ui", "ui.plate")
PNG = os.path.join(ROOT, "data", "archives", "frontend", "ui", "ui.png")
PACKER = os.path.join(ROOT, "tools", "plates", "plates.py")

BLOB = 64
PORTRAIT = 48
ORB = 24


def falloff(size):
    """Per pixel, 1 at the centre easing to 0 at the rim and beyond."""
    values = []
    for y in range(size):
        for x in range(size):
            dx = (x + 0.5) / size * 2.0 - 1.0
            dy = (y + 0.5) / size * 2.0 - 1.0
            d = max(0.0, 1.0 - (dx * dx + dy * dy))
            values.append(round(255.0 * d * d))
    return values


def light_blob_add():
    """White fading to black: added to the scene, its colour is its light."""
    grey = Image.new("L", (BLOB, BLOB))
    grey.putdata(falloff(BLOB))
    return Image.merge("RGBA", (grey, grey, grey, grey))


def light_blob():
    """White with its shape in alpha: a dark light blends its colour in."""
    alpha = Image.new("L", (BLOB, BLOB))
    alpha.putdata(falloff(BLOB))
    white = Image.new("L", (BLOB, BLOB), 255)
    return Image.merge("RGBA", (white, white, white, alpha))


SKIN = (224, 182, 146, 255)
HELMET = (78, 96, 62, 255)
HELMET_RIM = (52, 66, 40, 255)
DARK = (32, 28, 26, 255)
BACKDROP = (40, 48, 60, 255)
FRAME = (150, 160, 170, 255)


def soldier(angry):
    """A head and shoulders in a helmet on a framed backdrop."""
    image = Image.new("RGBA", (PORTRAIT, PORTRAIT), BACKDROP)
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, PORTRAIT - 1, PORTRAIT - 1), outline=FRAME)
    # Shoulders and neck.
    draw.rectangle((8, 40, 39, 46), fill=HELMET)
    draw.rectangle((19, 34, 28, 40), fill=SKIN)
    # Face, then the helmet over its top half with a rim across the brow.
    draw.ellipse((12, 10, 35, 37), fill=SKIN)
    draw.pieslice((9, 4, 38, 32), 180, 360, fill=HELMET)
    draw.rectangle((9, 17, 38, 19), fill=HELMET_RIM)
    # Eyes.
    draw.rectangle((17, 23, 19, 25), fill=DARK)
    draw.rectangle((28, 23, 30, 25), fill=DARK)
    if angry:
        # Brows drawn down towards the nose, a mouth turned down.
        draw.line((15, 20, 21, 22), fill=DARK, width=2)
        draw.line((26, 22, 32, 20), fill=DARK, width=2)
        draw.line((19, 32, 23, 30), fill=DARK)
        draw.line((24, 30, 28, 32), fill=DARK)
    else:
        draw.line((16, 21, 20, 21), fill=DARK)
        draw.line((27, 21, 31, 21), fill=DARK)
        draw.line((20, 31, 27, 31), fill=DARK)
    return image


def soldier_orb():
    """The speaker's badge: a helmet on a round field."""
    image = Image.new("RGBA", (ORB, ORB), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, ORB - 1, ORB - 1), fill=FRAME)
    draw.ellipse((2, 2, ORB - 3, ORB - 3), fill=BACKDROP)
    draw.ellipse((7, 8, 16, 19), fill=SKIN)
    draw.pieslice((5, 4, 18, 16), 180, 360, fill=HELMET)
    draw.rectangle((5, 9, 18, 10), fill=HELMET_RIM)
    return image


ICON = 32
ICON_FIELD = (28, 34, 44, 255)
ICON_RIM = (120, 130, 140, 255)
RED = (200, 40, 40, 255)
GOLD = (220, 180, 60, 255)
BRASS = (190, 150, 70, 255)
GREEN = (90, 170, 90, 255)
WHITE = (235, 235, 235, 255)
STEEL = (150, 160, 170, 255)


def icon(symbol):
    """An item or equipment icon: a symbol on a framed square field."""

    def draw_icon():
        image = Image.new("RGBA", (ICON, ICON), ICON_FIELD)
        draw = ImageDraw.Draw(image)
        draw.rectangle((0, 0, ICON - 1, ICON - 1), outline=ICON_RIM)
        symbol(draw)
        return image

    return draw_icon


def heal(draw):
    draw.rectangle((13, 6, 18, 25), fill=RED)
    draw.rectangle((6, 13, 25, 18), fill=RED)


def credits(draw):
    for top in (18, 13, 8):
        draw.ellipse((8, top, 23, top + 6), fill=GOLD, outline=BRASS)


def ammo(draw):
    for left in (7, 14, 21):
        draw.rectangle((left, 12, left + 4, 25), fill=BRASS)
        draw.pieslice((left, 7, left + 4, 16), 180, 360, fill=STEEL)


def upgrade(draw):
    draw.polygon(((16, 5), (26, 16), (20, 16), (20, 26), (12, 26), (12, 16), (6, 16)), fill=GREEN)


def key(draw):
    draw.ellipse((5, 10, 15, 20), outline=GOLD, width=3)
    draw.rectangle((15, 14, 27, 16), fill=GOLD)
    draw.rectangle((22, 16, 24, 21), fill=GOLD)


def locked(draw):
    draw.arc((10, 5, 21, 18), 180, 360, fill=STEEL, width=3)
    draw.rectangle((10, 11, 12, 15), fill=STEEL)
    draw.rectangle((19, 11, 21, 15), fill=STEEL)
    draw.rectangle((7, 15, 24, 26), fill=GOLD)
    draw.rectangle((15, 18, 16, 23), fill=ICON_FIELD)


def hat(draw):
    draw.pieslice((7, 8, 24, 26), 180, 360, fill=HELMET)
    draw.rectangle((7, 17, 28, 19), fill=HELMET_RIM)


def gadget(draw):
    draw.ellipse((6, 6, 25, 25), outline=GREEN, width=2)
    draw.ellipse((11, 11, 20, 20), outline=GREEN)
    draw.line((16, 16, 23, 9), fill=WHITE, width=2)


def perk(draw):
    draw.polygon(((16, 5), (19, 13), (27, 13), (21, 18), (23, 26), (16, 21), (9, 26), (11, 18), (5, 13), (13, 13)),
                 fill=GOLD)


def pistol(draw):
    draw.rectangle((6, 11, 25, 15), fill=STEEL)
    draw.rectangle((8, 15, 13, 25), fill=STEEL)


def shotgun(draw):
    draw.rectangle((3, 15, 11, 20), fill=BRASS)
    draw.rectangle((11, 12, 19, 18), fill=STEEL)
    draw.rectangle((19, 12, 29, 15), fill=STEEL)


def rifle(draw):
    draw.rectangle((3, 14, 10, 19), fill=BRASS)
    draw.rectangle((10, 12, 20, 17), fill=STEEL)
    draw.rectangle((14, 17, 16, 24), fill=STEEL)
    draw.rectangle((20, 13, 29, 14), fill=STEEL)


def flamethrower(draw):
    draw.rectangle((4, 14, 14, 24), fill=RED)
    draw.rectangle((14, 15, 24, 18), fill=STEEL)
    draw.polygon(((24, 13), (29, 10), (29, 23), (24, 20)), fill=GOLD)


def blade(draw):
    draw.rectangle((5, 21, 10, 25), fill=BRASS)
    draw.polygon(((10, 21), (26, 5), (28, 7), (12, 23)), fill=STEEL)


def grenade(draw):
    draw.ellipse((9, 10, 23, 26), fill=GREEN)
    draw.rectangle((14, 6, 18, 10), fill=STEEL)


FLOATING_ICON = 24
ARROW = 32
HEART = (214, 40, 52, 255)
HEART_LIGHT = (255, 128, 128, 255)
COIN = (232, 184, 48, 255)
COIN_RIM = (160, 112, 24, 255)
ARROW_WHITE = (255, 255, 255, 255)


def heart():
    """Two lobes over a point, with a highlight on the left lobe."""
    image = Image.new("RGBA", (FLOATING_ICON, FLOATING_ICON), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((1, 3, 12, 14), fill=HEART)
    draw.ellipse((11, 3, 22, 14), fill=HEART)
    draw.polygon([(2, 11), (21, 11), (11, 21)], fill=HEART)
    draw.rectangle((5, 6, 6, 8), fill=HEART_LIGHT)
    return image


def currency():
    """A coin with a rim and a bar across its face."""
    image = Image.new("RGBA", (FLOATING_ICON, FLOATING_ICON), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((1, 1, FLOATING_ICON - 2, FLOATING_ICON - 2), fill=COIN_RIM)
    draw.ellipse((3, 3, FLOATING_ICON - 4, FLOATING_ICON - 4), fill=COIN)
    draw.rectangle((10, 6, 13, 17), fill=COIN_RIM)
    return image


def arrow_head():
    """A white triangle pointing up."""
    image = Image.new("RGBA", (ARROW, ARROW), (0, 0, 0, 0))
    ImageDraw.Draw(image).polygon([(16, 1), (30, 30), (1, 30)], fill=ARROW_WHITE)
    return image


def arrow_body():
    """A white shaft, centred, full height so that it tiles along its length."""
    image = Image.new("RGBA", (ARROW // 2, ARROW), (0, 0, 0, 0))
    ImageDraw.Draw(image).rectangle((4, 0, 11, ARROW - 1), fill=ARROW_WHITE)
    return image


SPINNER_SIZE = (200, 40)
HAZARD_YELLOW = (236, 196, 40, 255)
HAZARD_BLACK = (24, 22, 20, 255)
PROMPT = 32
PROMPT_FACE = (34, 36, 40, 255)
PROMPT_WHITE = (240, 240, 240, 255)


def biohazard_spinner():
    """The start-up's progress bar: yellow and black hazard stripes in a
    dark frame; the start-up screen shows it grey and fills it from the left
    in white light."""
    width, height = SPINNER_SIZE
    image = Image.new("RGBA", SPINNER_SIZE, HAZARD_BLACK)
    draw = ImageDraw.Draw(image)
    for left in range(-height, width + height, 20):
        draw.polygon([(left, height - 4), (left + 10, height - 4), (left + 10 + height - 8, 3), (left + height - 8, 3)],
                     fill=HAZARD_YELLOW)
    draw.rectangle((0, 0, width - 1, height - 1), outline=HAZARD_BLACK, width=3)
    return image


def prompt_button(colour, mark):
    """A controller button: a round dark face with a coloured rim and a white
    mark."""
    def draw_button():
        image = Image.new("RGBA", (PROMPT, PROMPT), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.ellipse((1, 1, PROMPT - 2, PROMPT - 2), fill=colour)
        draw.ellipse((4, 4, PROMPT - 5, PROMPT - 5), fill=PROMPT_FACE)
        mark(draw)
        return image
    return draw_button


def mark_a(draw):
    draw.line([(10, 23), (16, 8), (22, 23)], fill=PROMPT_WHITE, width=3)
    draw.line([(12, 18), (20, 18)], fill=PROMPT_WHITE, width=2)


def mark_b(draw):
    draw.line([(11, 8), (11, 24)], fill=PROMPT_WHITE, width=3)
    draw.arc((8, 8, 21, 16), -90, 90, fill=PROMPT_WHITE, width=3)
    draw.arc((8, 15, 23, 24), -90, 90, fill=PROMPT_WHITE, width=3)


def mark_x(draw):
    draw.line([(10, 9), (22, 23)], fill=PROMPT_WHITE, width=3)
    draw.line([(22, 9), (10, 23)], fill=PROMPT_WHITE, width=3)


def mark_y(draw):
    draw.line([(10, 9), (16, 16), (22, 9)], fill=PROMPT_WHITE, width=3)
    draw.line([(16, 16), (16, 24)], fill=PROMPT_WHITE, width=3)


def shoulder(bars):
    """A shoulder button or trigger: a rounded slab with one to two bars."""
    def draw_shoulder():
        image = Image.new("RGBA", (PROMPT, PROMPT), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        top = 4 if bars == 2 else 10
        draw.rounded_rectangle((2, top, PROMPT - 3, PROMPT - 5), radius=5, fill=PROMPT_WHITE)
        draw.rounded_rectangle((5, top + 3, PROMPT - 6, PROMPT - 8), radius=3, fill=PROMPT_FACE)
        for i in range(bars):
            draw.rectangle((9 + i * 8, top + 7, 12 + i * 8, PROMPT - 12), fill=PROMPT_WHITE)
        return image
    return draw_shoulder


def pause():
    """The pause button: two bars in a ring."""
    image = prompt_button(PROMPT_WHITE, lambda draw: None)()
    draw = ImageDraw.Draw(image)
    draw.rectangle((11, 9, 14, 22), fill=PROMPT_WHITE)
    draw.rectangle((18, 9, 21, 22), fill=PROMPT_WHITE)
    return image


def left_stick():
    """The left stick: a ring round a dot."""
    image = prompt_button(PROMPT_WHITE, lambda draw: None)()
    ImageDraw.Draw(image).ellipse((11, 11, 20, 20), fill=PROMPT_WHITE)
    return image


def dpad():
    """The direction pad: a white cross."""
    image = Image.new("RGBA", (PROMPT, PROMPT), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((11, 2, 20, 29), fill=PROMPT_WHITE)
    draw.rectangle((2, 11, 29, 20), fill=PROMPT_WHITE)
    draw.rectangle((14, 5, 17, 26), fill=PROMPT_FACE)
    draw.rectangle((5, 14, 26, 17), fill=PROMPT_FACE)
    return image


PICTURE_SIZE = (512, 256)


def loading_corridor():
    """A loading screen: a corridor running away from the viewer, its walls
    lit by a strip of lamps."""
    width, height = PICTURE_SIZE
    image = Image.new("RGBA", PICTURE_SIZE, (18, 22, 28, 255))
    draw = ImageDraw.Draw(image)
    cx, cy = width // 2, height // 2
    for i in range(12, 0, -1):
        w, h = width * i // 12, height * i // 12
        shade = 20 + (12 - i) * 6
        draw.rectangle((cx - w // 2, cy - h // 2, cx + w // 2 - 1, cy + h // 2 - 1), outline=(shade, shade + 8, shade + 14, 255), width=2)
    draw.line([(0, 0), (cx - 24, cy - 12)], fill=(90, 110, 120, 255), width=2)
    draw.line([(width - 1, 0), (cx + 24, cy - 12)], fill=(90, 110, 120, 255), width=2)
    draw.rectangle((cx - 24, cy - 14, cx + 23, cy - 11), fill=(236, 196, 40, 255))
    return image


def loading_shaft():
    """A loading screen: the elevator shaft seen from below, rings of girders
    closing in towards a light far above."""
    width, height = PICTURE_SIZE
    image = Image.new("RGBA", PICTURE_SIZE, (12, 14, 18, 255))
    draw = ImageDraw.Draw(image)
    cx, cy = width // 2, height // 2
    for i in range(10, 0, -1):
        r = height * i // 10
        shade = 30 + (10 - i) * 9
        draw.ellipse((cx - r, cy - r // 2, cx + r, cy + r // 2), outline=(shade, shade, shade + 10, 255), width=3)
    draw.ellipse((cx - 10, cy - 5, cx + 10, cy + 5), fill=(250, 240, 200, 255))
    for x in range(0, width, 64):
        draw.line([(x, height - 1), (cx, cy)], fill=(60, 64, 70, 255), width=1)
    return image


# The loading screens' pictures: shown whole, so they go into the front
# end's archive beside the plate rather than onto it.
PICTURES = {
    "loading_corridor": loading_corridor,
    "loading_shaft": loading_shaft,
}


IMAGES = {
    "LIGHTBLOB_ADD": light_blob_add,
    "LIGHTBLOB": light_blob,
    "soldier_NEUTRAL": lambda: soldier(False),
    "soldier_angry": lambda: soldier(True),
    "soldier_ORB": soldier_orb,
    "ICON_HEAL": icon(heal),
    "ICON_CREDITS": icon(credits),
    "ICON_AMMO": icon(ammo),
    "ICON_UPGRADE": icon(upgrade),
    "ICON_KEY": icon(key),
    "ICON_LOCKED": icon(locked),
    "ICON_HAT": icon(hat),
    "ICON_GADGET": icon(gadget),
    "ICON_PERK": icon(perk),
    "ICON_PISTOL": icon(pistol),
    "ICON_SHOTGUN": icon(shotgun),
    "ICON_RIFLE": icon(rifle),
    "ICON_FLAMETHROWER": icon(flamethrower),
    "ICON_BLADE": icon(blade),
    "ICON_GRENADE": icon(grenade),
    "HEART_STATE_1": heart,
    "ICON_CURRENCY": currency,
    "ARROW_HEAD": arrow_head,
    "ARROW_BODY": arrow_body,
    "BIOHAZARD_SPINNER": biohazard_spinner,
    "IOS_A": prompt_button((60, 180, 70, 255), mark_a),
    "IOS_B": prompt_button((200, 60, 50, 255), mark_b),
    "IOS_X": prompt_button((60, 110, 210, 255), mark_x),
    "IOS_Y": prompt_button((220, 190, 50, 255), mark_y),
    "IOS_L1": shoulder(1),
    "IOS_R1": shoulder(1),
    "IOS_R2": shoulder(2),
    "IOS_PAUSE": pause,
    "IOS_LSTICK": left_stick,
    "IOS_DPAD": dpad,
}


def draw_into(folder):
    for name, draw in IMAGES.items():
        draw().save(os.path.join(folder, name + ".png"))


def draw_pictures(folder):
    for name, draw in PICTURES.items():
        draw().save(os.path.join(folder, name + ".png"))


def pack(art, plate, png, quiet=False):
    return subprocess.call([sys.executable, PACKER, plate, png, art], stdout=subprocess.DEVNULL if quiet else None)


def same_pixels(a, b):
    if not os.path.exists(b):
        return False
    with Image.open(a) as left, Image.open(b) as right:
        if left.size != right.size:
            return False
        return ImageChops.difference(left.convert("RGBA"), right.convert("RGBA")).getbbox() is None


def same_bytes(a, b):
    if not os.path.exists(b):
        return False
    with open(a, "rb") as left, open(b, "rb") as right:
        return left.read() == right.read()


def check():
    """Draws and packs in a scratch folder; names every committed file that
    differs from what it made."""
    drifted = []
    with tempfile.TemporaryDirectory() as scratch:
        art = os.path.join(scratch, "art")
        os.mkdir(art)
        for name in sorted(os.listdir(ART)):
            if name.endswith(".png"):
                with open(os.path.join(ART, name), "rb") as source, open(os.path.join(art, name), "wb") as copy:
                    copy.write(source.read())
        draw_into(art)
        for name in IMAGES:
            if not same_pixels(os.path.join(art, name + ".png"), os.path.join(ART, name + ".png")):
                drifted.append(os.path.join(ART, name + ".png"))
        pictures = os.path.join(scratch, "pictures")
        os.mkdir(pictures)
        draw_pictures(pictures)
        for name in PICTURES:
            committed = os.path.join(os.path.dirname(PNG), name + ".png")
            if not same_pixels(os.path.join(pictures, name + ".png"), committed):
                drifted.append(committed)
        plate = os.path.join(scratch, "ui.plate")
        png = os.path.join(scratch, "ui.png")
        if pack(art, plate, png, quiet=True) != 0:
            return 1
        if not same_bytes(plate, PLATE):
            drifted.append(PLATE)
        if not same_pixels(png, PNG):
            drifted.append(PNG)
    for path in drifted:
        print("ui_plate: %s differs from what the script makes; run tools/plates/ui_plate.py" % path,
              file=sys.stderr)
    return 1 if drifted else 0


def main(argv):
    if argv[1:] == ["--check"]:
        return check()
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    draw_into(ART)
    draw_pictures(os.path.dirname(PNG))
    return pack(ART, PLATE, PNG)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
