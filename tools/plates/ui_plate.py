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
"ICON_PERK"; of the weapons (128 x 128), "ICON_PISTOL", "ICON_SHOTGUN",
"ICON_RIFLE", "ICON_FLAMETHROWER", "ICON_BLADE" and "ICON_GRENADE"; of the
combo specials (96 x 96), "COMBO_HEAL", "COMBO_SPEED", "COMBO_DAMAGE",
"COMBO_COOLING", "COMBO_FROST", "COMBO_BULLET_TIME" and "COMBO_LIFE_STEAL";
the outfits' standing pictures (207 x 550), "ICON_NO_ARMOR" (plain
fatigues), "ARMOR_LIGHT" and "ARMOR_HEAVY"; the icons that float over a
character, "HEART_STATE_1" (health given back) and "ICON_CURRENCY" (a credit coin) (24 x 24); and the tutorial
arrow's two parts, "ARROW_HEAD" (32 x 32, pointing up) and "ARROW_BODY"
(16 x 32, a shaft that stretches), white so that the arrow takes its colour
when drawn; the start-up's progress bar "BIOHAZARD_SPINNER" (200 x 40,
hazard stripes); and the controller prompts (32 x 32): the face buttons
"IOS_A", "IOS_B", "IOS_X" and "IOS_Y", the shoulder buttons "IOS_L1" and
"IOS_R1", the trigger "IOS_R2", "IOS_PAUSE", "IOS_LSTICK" and "IOS_DPAD"; and
every other image of the UI image table (engine/draw2d/UIAtlas.h) as a flat
shape at the size its entry in SHAPES gives, chosen for the 2048 x 1536
reference screen: button faces ("POPUP_BUTTON", steel blue under white
labels, and its grey, red and selected forms 700 x 110, "LBOARD_LONGBUTTON"
1200 x 110, the main menu's plain "MENUBTN_" faces 420 x 110 in the same
steel blue), the HUD's score and task band "BUTTON_BASE" (480 x 88, fading
out at one end), the floor rows of the floor-select screen (the face "LEVEL_BTN"
500 x 170, whose row places its caption, door, score and rating tab inside
it; the door "ELEVATOR_CLOSED" 100 x 140, the lit car "ELEVATOR_OPEN" 80 x
120 and the rating tab "BRICK_RATING" 140 x 56 over its top right corner),
frame corners and edges, bars and their caps, discs, rings, glows, arrows, banners and
glyph-like icons; the store's band "STORE_BAR" (64 x 560, stretched across
the screen), its card "BRICK_STORE" (440 x 300), the card's gloss sweep
"STORE_BRICKGLOSS" (160 x 300) and the three credit packs
"ICON_CREDITS_SMALL", "ICON_CREDITS_MEDIUM" and "ICON_CREDITS_LARGE" (150 x
150); the loadout page's weapon card "BRICK_WEAPON" (545 x 284) and weapon
panel "BRICK_EQUIPPED" (900 x 350, which the panel's parts are laid out in)
and the armour page's outfit card "BRICK_ARMOR" (780 x 400), dark faces
under white texts; the game's emblem "LOGO_DRELVANE" (640 x 200) spells the
game's name with the glyphs of the titles' face, read from the committed
font plate data/archives/data/fonts/aldrich_48_93. It also draws the
loading screens' two pictures, "loading_corridor" and "loading_shaft" (512
x 256), and the floor-select screen's tiled backdrop "ui_background" (128
x 64), straight into data/archives/frontend/ui/ beside the plate, since
they are shown whole. It then packs every
image of data/art/ui/ (the painted ones too) with tools/plates into the
front end's plate (at most 4096 x 4096), data/archives/frontend/ui/ui.plate
and ui.png: the tiles
of "/game.ui.atlas". Drawing is exact (no noise, no anti-aliasing), so the
same script makes the same images.

Needs Pillow: run it with Debian's /usr/bin/python3 (python3-pil).
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "data", "art", "ui")
PLATE = os.path.join(ROOT, "data", "archives", "frontend", "ui", "ui.plate")
PNG = os.path.join(ROOT, "data", "archives", "frontend", "ui", "ui.png")
PACKER = os.path.join(ROOT, "tools", "plates", "plates.py")
TABLE = os.path.join(ROOT, "engine", "draw2d", "UIAtlas.h")
# The titles' face (the screens' fonts 7 to 12): its glyphs spell the game's
# name on its emblem.
TITLE_FACE = os.path.join(ROOT, "data", "archives", "data", "fonts", "aldrich_48_93")
TITLE_PREFIX = "ALDRICH_48_93_"
# What the game calls itself: the name its emblem, "LOGO_DRELVANE", carries.
GAME_NAME = "DRELVANE"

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


class ScaledDraw:
    """Draws the 32-unit icon symbols k times larger: boxes cover the k x k
    block of each unit they span, points and lines run through the blocks'
    centres and widths grow k-fold, so the shapes stay as sharp as at 32."""

    def __init__(self, draw, k):
        self.draw = draw
        self.k = k

    def _box(self, box):
        x0, y0, x1, y1 = box
        k = self.k
        return (x0 * k, y0 * k, x1 * k + k - 1, y1 * k + k - 1)

    def _points(self, points):
        centre = (self.k - 1) / 2.0
        flat = []
        for p in points:
            flat.extend(p if isinstance(p, tuple) else (p,))
        return [(flat[i] * self.k + centre, flat[i + 1] * self.k + centre) for i in range(0, len(flat), 2)]

    def rectangle(self, box, fill=None, outline=None, width=1):
        self.draw.rectangle(self._box(box), fill=fill, outline=outline, width=width * self.k)

    def ellipse(self, box, fill=None, outline=None, width=1):
        self.draw.ellipse(self._box(box), fill=fill, outline=outline, width=width * self.k)

    def pieslice(self, box, start, end, fill=None, outline=None, width=1):
        self.draw.pieslice(self._box(box), start, end, fill=fill, outline=outline, width=width * self.k)

    def arc(self, box, start, end, fill=None, width=1):
        self.draw.arc(self._box(box), start, end, fill=fill, width=width * self.k)

    def polygon(self, points, fill=None, outline=None):
        self.draw.polygon(self._points(points), fill=fill, outline=outline)

    def line(self, points, fill=None, width=1):
        self.draw.line(self._points(points), fill=fill, width=width * self.k)


def icon(symbol, k=1):
    """An icon: a symbol on a framed square field, ICON x ICON, or k times
    that where the HUD shows it large."""

    def draw_icon():
        size = ICON * k
        image = Image.new("RGBA", (size, size), ICON_FIELD)
        draw = ImageDraw.Draw(image)
        draw.rectangle((0, 0, size - 1, size - 1), outline=ICON_RIM, width=k)
        symbol(ScaledDraw(draw, k) if k > 1 else draw)
        return image

    return draw_icon


# The HUD's weapon cards show a weapon's icon at 0.7 to 0.8 of its UI size
# on cards of 400 x 120 units, the loadout page's at its size on cards of
# 545 x 284, so a weapon's icon is 128 x 128; the combo specials' icons stand in the
# combo ring's 100-unit slices at 0.7 and unscaled inside its ring of 160,
# so they are 96 x 96. The items keep 32 x 32: they float over pickups and
# mark the minimap at that size.
WEAPON_ICON_SCALE = 4
COMBO_ICON_SCALE = 3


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


def ui_background():
    """The floor-select screen's backdrop (128 x 64), tiled behind its
    scene: dark steel plates between girders, with rivets at the plates'
    corners, repeating without a seam."""
    image = Image.new("RGBA", (128, 64), (20, 24, 30, 255))
    draw = ImageDraw.Draw(image)
    for x in (0, 64):
        draw.rectangle((x + 2, 2, x + 61, 61), fill=(28, 33, 40, 255), outline=(36, 42, 50, 255))
        for rx, ry in ((x + 6, 6), (x + 57, 6), (x + 6, 57), (x + 57, 57)):
            draw.rectangle((rx - 1, ry - 1, rx + 1, ry + 1), fill=(54, 60, 68, 255))
    draw.rectangle((0, 30, 127, 33), fill=(14, 17, 22, 255))
    return image


# The loading screens' pictures and the floor-select backdrop: shown whole,
# so they go into the front end's archive beside the plate rather than onto
# it.
PICTURES = {
    "loading_corridor": loading_corridor,
    "loading_shaft": loading_shaft,
    "ui_background": ui_background,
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
    "ICON_PISTOL": icon(pistol, WEAPON_ICON_SCALE),
    "ICON_SHOTGUN": icon(shotgun, WEAPON_ICON_SCALE),
    "ICON_RIFLE": icon(rifle, WEAPON_ICON_SCALE),
    "ICON_FLAMETHROWER": icon(flamethrower, WEAPON_ICON_SCALE),
    "ICON_BLADE": icon(blade, WEAPON_ICON_SCALE),
    "ICON_GRENADE": icon(grenade, WEAPON_ICON_SCALE),
    "COMBO_HEAL": icon(heal, COMBO_ICON_SCALE),
    "COMBO_SPEED": icon(perk, COMBO_ICON_SCALE),
    "COMBO_DAMAGE": icon(upgrade, COMBO_ICON_SCALE),
    "COMBO_COOLING": icon(ammo, COMBO_ICON_SCALE),
    "COMBO_FROST": icon(grenade, COMBO_ICON_SCALE),
    "COMBO_BULLET_TIME": icon(gadget, COMBO_ICON_SCALE),
    "COMBO_LIFE_STEAL": icon(credits, COMBO_ICON_SCALE),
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


# --- The screens' flat shapes ------------------------------------------------------------------
#
# Every other image of the UI image table, drawn as a flat shape at a size
# chosen for the 2048 x 1536 reference screen: button faces, frame corners
# and edges, bars, discs, arrows and glyph-like icons. Faces that the
# screens tint are light, so the palette colour shows through.

FACE = (232, 236, 240, 255)
FACE_RIM = (150, 158, 168, 255)
FACE_SHINE = (250, 252, 255, 255)
GREY_FACE = (120, 124, 128, 255)
# The buttons' face: deep enough for their white labels, light enough for
# the bright blue a press or highlight tints it with to show.
BUTTON_FACE = (58, 86, 124, 255)
BUTTON_RIM = (132, 162, 200, 255)
BUTTON_SHINE = (80, 110, 150, 255)
# The floor rows' face: dark enough under its grey-to-white tint for the
# rows' grey and green texts.
LEVEL_FACE = (70, 82, 98, 255)
LEVEL_SHINE = (88, 102, 120, 255)
GREY_RIM = (80, 84, 88, 255)
RED_FACE = (196, 52, 44, 255)
RED_RIM = (120, 28, 24, 255)
PANEL = (36, 44, 56, 255)
PANEL_RIM = (96, 110, 126, 255)
CLEAR = (0, 0, 0, 0)
FATIGUES = (112, 124, 86, 255)
SKIN = (214, 172, 134, 255)
SEAM = (78, 88, 58, 255)


def rounded(draw, box, radius, fill, outline=None, width=1):
    draw.rounded_rectangle(box, radius=radius, fill=fill, outline=outline, width=width)


def face(fill, rim, shine=None):
    """A button face: a rounded box with a rim and a lighter top band."""

    def draw_face(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        radius = max(2, min(w, h) // 5)
        rounded(draw, (0, 0, w - 1, h - 1), radius, fill, rim, max(2, h // 28))
        if shine:
            draw.rectangle((radius, max(2, h // 10), w - 1 - radius, max(3, h // 10) + h // 8), fill=shine)
        return image

    return draw_face


def outline(colour, width):
    """A rounded frame with an empty middle."""

    def draw_outline(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        rounded(draw, (0, 0, w - 1, h - 1), max(2, min(w, h) // 6), None, colour, width)
        return image

    return draw_outline


def glow_frame(w, h):
    """The selection glow: nested frames fading outwards."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    steps = min(w, h) // 6
    for i in range(steps):
        alpha = 40 + 200 * i // max(1, steps - 1)
        rounded(draw, (i, i, w - 1 - i, h - 1 - i), max(2, min(w, h) // 4 - i), None, (140, 200, 255, alpha), 1)
    return image


def fill(colour):
    return lambda w, h: Image.new("RGBA", (w, h), colour)


def corner(colour, rim=None):
    """A top-left corner: a quarter disc filling the square's far side."""

    def draw_corner(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        draw.pieslice((0, 0, 2 * w - 1, 2 * h - 1), 180, 270, fill=colour)
        if rim:
            draw.arc((0, 0, 2 * w - 1, 2 * h - 1), 180, 270, fill=rim, width=max(1, w // 8))
        return image

    return draw_corner


def edge(colour, rim, horizontal):
    """A top (horizontal) or left (vertical) edge: the fill with a rim along
    the outside."""

    def draw_edge(w, h):
        image = Image.new("RGBA", (w, h), colour)
        draw = ImageDraw.Draw(image)
        band = max(1, (h if horizontal else w) // 8)
        if horizontal:
            draw.rectangle((0, 0, w - 1, band - 1), fill=rim)
        else:
            draw.rectangle((0, 0, band - 1, h - 1), fill=rim)
        return image

    return draw_edge


def disc(colour, rim=None):
    def draw_disc(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        draw.ellipse((0, 0, w - 1, h - 1), fill=colour, outline=rim, width=max(1, w // 12))
        return image

    return draw_disc


def ring(colour):
    def draw_ring(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        ImageDraw.Draw(image).ellipse((0, 0, w - 1, h - 1), outline=colour, width=max(2, w // 10))
        return image

    return draw_ring


def heading(colour, rim, shape):
    """A map marker that shows which way its owner faces: unturned it
    points right, the way the minimap turns it by the owner's heading.
    `shape` "arrow" is a slim arrowhead, "body" a round body with a
    point; white under the map's tint, inside a dark rim that keeps it
    clear of the floor under it."""

    def draw_heading(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        t = max(2, w // 16)
        if shape == "arrow":
            # A slim head with a shallow notch: its point reads at any turn.
            outer = [(w - 1, h // 2), (0, h // 8), (w // 5, h // 2), (0, h - 1 - h // 8)]
            draw.polygon(outer, fill=rim)
            inner = [(w - 1 - 3 * t, h // 2), (t, h // 8 + 2 * t), (w // 5 + t, h // 2), (t, h - 1 - h // 8 - 2 * t)]
            draw.polygon(inner, fill=colour)
        else:
            d = h * 3 // 4
            top = (h - d) // 2
            draw.polygon([(w - 1, h // 2), (d // 2, top), (d // 2, top + d - 1)], fill=rim)
            draw.ellipse((0, top, d - 1, top + d - 1), fill=rim)
            draw.polygon([(w - 1 - 2 * t, h // 2), (d // 2, top + t), (d // 2, top + d - 1 - t)], fill=colour)
            draw.ellipse((t, top + t, d - 1 - t, top + d - 1 - t), fill=colour)
        return image

    return draw_heading


def doorway(colour, rim):
    """The map's exit: a door frame in `colour` round a dark opening."""

    def draw_doorway(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        t = max(2, w // 10)
        draw.rectangle((0, 0, w - 1, h - 1), fill=rim)
        draw.rectangle((t, t, w - 1 - t, h - 1 - t), fill=colour)
        draw.rectangle((w // 2 - w // 6, h // 4, w // 2 + w // 6, h - 1 - t), fill=rim)
        return image

    return draw_doorway


def soft(colour):
    """A radial glow, its shape in alpha."""

    def draw_soft(w, h):
        alpha = Image.new("L", (w, h))
        alpha.putdata([v for v in falloff_rect(w, h)])
        base = Image.new("RGBA", (w, h), colour)
        base.putalpha(alpha)
        return base

    return draw_soft


def falloff_rect(w, h):
    for y in range(h):
        for x in range(w):
            dx = (x + 0.5) / w * 2.0 - 1.0
            dy = (y + 0.5) / h * 2.0 - 1.0
            d = max(0.0, 1.0 - (dx * dx + dy * dy))
            yield round(255.0 * d * d)


def arrow(colour, direction):
    """A solid triangle pointing right, left, down or up."""

    def draw_arrow(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        points = {
            "right": ((0, 0), (w - 1, h // 2), (0, h - 1)),
            "left": ((w - 1, 0), (0, h // 2), (w - 1, h - 1)),
            "down": ((0, 0), (w - 1, 0), (w // 2, h - 1)),
            "up": ((0, h - 1), (w // 2, 0), (w - 1, h - 1)),
        }[direction]
        ImageDraw.Draw(image).polygon(points, fill=colour)
        return image

    return draw_arrow


def bar(colour, rim):
    """A bar piece: the fill between two rim lines."""

    def draw_bar(w, h):
        image = Image.new("RGBA", (w, h), colour)
        draw = ImageDraw.Draw(image)
        band = max(1, h // 6)
        draw.rectangle((0, 0, w - 1, band - 1), fill=rim)
        draw.rectangle((0, h - band, w - 1, h - 1), fill=rim)
        return image

    return draw_bar


def cap(colour, rim):
    """A bar's rounded end, open to the right."""

    def draw_cap(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        draw.pieslice((0, 0, 2 * w - 1, h - 1), 90, 270, fill=colour, outline=rim, width=max(1, h // 6))
        return image

    return draw_cap


def fading(colour):
    """A line that fades out towards both ends."""

    def draw_fading(w, h):
        image = Image.new("RGBA", (w, h), colour)
        alpha = Image.new("L", (w, h))
        alpha.putdata([round(255 * (1 - abs((x + 0.5) / w * 2 - 1))) for _ in range(h) for x in range(w)])
        image.putalpha(alpha)
        return image

    return draw_fading


def slant(colour):
    def draw_slant(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        ImageDraw.Draw(image).polygon(((w // 2, 0), (w - 1, 0), (w // 2, h - 1), (0, h - 1)), fill=colour)
        return image

    return draw_slant


def bracket(colour):
    """A corner bracket: an L along the top and the left."""

    def draw_bracket(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        t = max(2, w // 5)
        draw.rectangle((0, 0, w - 1, t - 1), fill=colour)
        draw.rectangle((0, 0, t - 1, h - 1), fill=colour)
        return image

    return draw_bracket


def glyph(field, mark, symbol):
    """A glyph-like icon: a symbol in `mark` on a disc of `field` (none for
    CLEAR), drawn on a 64-unit grid and scaled to the image."""

    def draw_glyph(w, h):
        image = Image.new("RGBA", (64, 64), CLEAR)
        draw = ImageDraw.Draw(image)
        if field != CLEAR:
            draw.ellipse((0, 0, 63, 63), fill=field)
        symbol(draw, mark)
        return image.resize((w, h), Image.NEAREST) if (w, h) != (64, 64) else image

    return draw_glyph


def g_play(d, c):
    d.polygon(((22, 14), (50, 32), (22, 50)), fill=c)


def g_cog(d, c):
    for i in range(8):
        d.regular_polygon((32, 32, 26), 8, rotation=22.5 * (i % 2), fill=c)
    d.ellipse((22, 22, 41, 41), fill=CLEAR)


def g_check(d, c):
    d.line(((14, 34), (27, 46), (50, 18)), fill=c, width=7)


def g_cross(d, c):
    d.line(((16, 16), (47, 47)), fill=c, width=7)
    d.line(((47, 16), (16, 47)), fill=c, width=7)


def g_lock(d, c):
    d.arc((18, 8, 45, 36), 180, 360, fill=c, width=6)
    d.rectangle((18, 21, 23, 30), fill=c)
    d.rectangle((40, 21, 45, 30), fill=c)
    d.rectangle((12, 28, 51, 56), fill=c)


def g_star(d, c):
    """Five points round the centre, the inner corners at two fifths of the
    points' reach, so that it reads as a star even a few pixels wide."""
    points = []
    for i in range(10):
        reach = 30 if i % 2 == 0 else 12
        angle = math.pi * (i / 5.0 - 0.5)
        points.append((32 + reach * math.cos(angle), 34 + reach * math.sin(angle)))
    d.polygon(points, fill=c)


def g_heart(d, c):
    d.ellipse((8, 12, 33, 37), fill=c)
    d.ellipse((31, 12, 56, 37), fill=c)
    d.polygon(((9, 28), (55, 28), (32, 56)), fill=c)


def g_bars(d, c):
    for i, top in enumerate((40, 28, 16)):
        d.rectangle((12 + i * 15, top, 22 + i * 15, 52), fill=c)


def g_skull(d, c):
    d.ellipse((12, 8, 51, 44), fill=c)
    d.rectangle((20, 40, 43, 54), fill=c)
    d.ellipse((20, 22, 29, 31), fill=CLEAR)
    d.ellipse((34, 22, 43, 31), fill=CLEAR)


def g_circle_arrow(d, c):
    d.arc((12, 12, 51, 51), 40, 340, fill=c, width=6)
    d.polygon(((44, 4), (56, 22), (36, 22)), fill=c)


def g_pause(d, c):
    d.rectangle((18, 14, 27, 50), fill=c)
    d.rectangle((36, 14, 45, 50), fill=c)


def g_person(d, c):
    d.ellipse((22, 6, 41, 25), fill=c)
    d.pieslice((10, 28, 53, 70), 180, 360, fill=c)


def g_shield(d, c):
    d.polygon(((12, 10), (52, 10), (52, 30), (32, 56), (12, 30)), fill=c)


def g_bolt(d, c):
    d.polygon(((36, 4), (14, 36), (30, 36), (24, 60), (50, 26), (34, 26)), fill=c)


def g_flame(d, c):
    d.polygon(((32, 4), (50, 34), (44, 54), (20, 54), (14, 34)), fill=c)


def g_gun(d, c):
    d.rectangle((8, 22, 56, 32), fill=c)
    d.rectangle((14, 32, 24, 50), fill=c)


def g_tris(d, c):
    for x, y in ((32, 10), (18, 34), (46, 34)):
        d.polygon(((x, y), (x + 12, y + 20), (x - 12, y + 20)), fill=c)


def g_bug(d, c):
    d.ellipse((16, 14, 47, 54), fill=c)
    for y in (22, 32, 42):
        d.line(((6, y - 4), (58, y + 4)), fill=c, width=3)


def g_nest(d, c):
    for r in (26, 18, 10):
        d.ellipse((32 - r, 36 - r // 2 - 6, 32 + r, 36 + r // 2 + 6), outline=c, width=4)


def g_hazard(d, c):
    for angle in (90, 210, 330):
        d.pieslice((8, 8, 55, 55), angle - 25, angle + 25, fill=c)
    d.ellipse((26, 26, 37, 37), fill=c)


def g_camera(d, c):
    d.rectangle((10, 20, 44, 46), fill=c)
    d.polygon(((44, 28), (56, 20), (56, 46), (44, 38)), fill=c)


def g_sort(d, c):
    d.polygon(((20, 8), (32, 24), (8, 24)), fill=c)
    d.rectangle((17, 24, 23, 54), fill=c)
    d.polygon(((44, 56), (56, 40), (32, 40)), fill=c)
    d.rectangle((41, 10, 47, 40), fill=c)


def g_dot(d, c):
    d.ellipse((20, 20, 43, 43), fill=c)


def g_target(d, c):
    d.ellipse((8, 8, 55, 55), outline=c, width=5)
    d.ellipse((24, 24, 39, 39), fill=c)


def g_compass(d, c):
    d.ellipse((8, 8, 55, 55), outline=c, width=4)
    d.polygon(((32, 8), (40, 32), (32, 56), (24, 32)), fill=c)


def g_blotch(d, c):
    for box in ((8, 12, 40, 40), (24, 20, 56, 52), (14, 30, 38, 56)):
        d.ellipse(box, fill=c)


def g_speed(d, c):
    for y in (18, 30, 42):
        d.line(((10, y), (42, y)), fill=c, width=5)
    d.polygon(((40, 12), (58, 30), (40, 48)), fill=c)


def g_options(d, c):
    for y, x in ((16, 40), (32, 20), (48, 34)):
        d.line(((8, y), (56, y)), fill=c, width=4)
        d.ellipse((x - 6, y - 6, x + 6, y + 6), fill=c)


def g_continue(d, c):
    d.polygon(((12, 14), (32, 32), (12, 50)), fill=c)
    d.polygon(((32, 14), (52, 32), (32, 50)), fill=c)


def g_podium(d, c):
    d.rectangle((4, 30, 22, 56), fill=c)
    d.rectangle((23, 14, 41, 56), fill=c)
    d.rectangle((42, 38, 60, 56), fill=c)


def g_blade(d, c):
    d.polygon(((14, 50), (48, 8), (56, 16), (22, 54)), fill=c)


def g_level(d, c):
    d.rectangle((10, 10, 53, 53), outline=c, width=5)
    d.polygon(((32, 18), (46, 44), (18, 44)), fill=c)


def g_heat(d, c):
    for x in (16, 28, 40):
        d.rectangle((x, 10, x + 6, 54), fill=c)
    d.rectangle((10, 48, 54, 54), fill=c)


def g_face(d, c):
    g_person(d, c)


def g_page(d, c):
    d.ellipse((16, 16, 47, 47), outline=c, width=5)


def g_page_full(d, c):
    d.ellipse((16, 16, 47, 47), fill=c)


def coin_small(w, h):
    """The credits' coin, seen a little from above: its edge below a round
    face with a raised ring, in greys, so that the coin colour it is drawn in
    ("RGB_COIN") shades it."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    face = h * 3 // 4
    edge = h - face
    draw.ellipse((0, edge, w - 1, h - 1), fill=(120, 120, 120, 255))
    draw.rectangle((0, face // 2, w - 1, face // 2 + edge), fill=(120, 120, 120, 255))
    draw.ellipse((0, 0, w - 1, face - 1), fill=(255, 255, 255, 255))
    rim = max(1, w // 8)
    draw.ellipse((rim, rim * 3 // 4, w - 1 - rim, face - 1 - rim * 3 // 4), outline=(180, 180, 180, 255),
                 width=max(1, w // 16))
    return image


def g_logo(colour, accent):
    """A maker's emblem: a shield with three bands."""

    def draw_logo(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        rounded(draw, (0, 0, w - 1, h - 1), h // 4, colour, accent, max(2, h // 20))
        for i in range(3):
            x = w // 6 + i * w // 4
            draw.polygon(((x, h - h // 5), (x + w // 10, h // 5), (x + w // 6, h // 5), (x + w // 15, h - h // 5)),
                         fill=accent)
        return image

    return draw_logo


def plate_tiles(base):
    """The tiles of the plate `base`.plate as {name: (x, y, w, h)} in pixels
    of its texture (the records of tools/plates/plates.py, read back)."""
    with open(base + ".plate", "rb") as source:
        data = source.read()
    header = "<IIii5III"
    _, _, width, height, _, _, _, _, _, count, _ = struct.unpack_from(header, data)
    at = struct.calcsize(header)
    tiles = {}
    for _ in range(count):
        x, y, w, h, _, _, _ = struct.unpack_from("<iiiiHHI", data, at)
        at += struct.calcsize("<iiiiHHI")
        (length,) = struct.unpack_from("<H", data, at)
        name = data[at + 2:at + 1 + length].decode("utf-8")
        at += 2 + length
        tiles[name] = tuple(round(f * size / 65536) for f, size in ((x, width), (y, height), (w, width),
                                                                    (h, height)))
    return tiles


def title_text(text, tracking):
    """`text` in the titles' face, white with the glyphs' coverage as alpha,
    its glyphs `tracking` pixels apart: the glyph tiles hold each letter on
    the face's baseline, so set side by side they share it."""
    tiles = plate_tiles(TITLE_FACE)
    with Image.open(TITLE_FACE + ".png") as sheet:
        glyphs = []
        for ch in text:
            x, y, w, h = tiles[TITLE_PREFIX + str(ord(ch))]
            glyphs.append(sheet.convert("RGBA").crop((x, y, x + w, y + h)))
    width = sum(g.width for g in glyphs) + tracking * (len(glyphs) - 1)
    line = Image.new("RGBA", (width, max(g.height for g in glyphs)), (255, 255, 255, 0))
    x = 0
    for glyph in glyphs:
        line.alpha_composite(glyph, (x, 0))
        x += glyph.width + tracking
    return line


def g_title_logo(colour, accent):
    """The game's emblem: its name in the titles' face, emboldened, in the accent colour,
    on a rounded plate with an accent rim and a rule under the name."""

    def draw_title_logo(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        rim = max(2, h // 20)
        rounded(draw, (0, 0, w - 1, h - 1), h // 4, colour, accent, rim)
        name = title_text(GAME_NAME, 4)
        scale = min(h * 0.4 / name.height, w * 0.8 / name.width)
        size = (max(1, round(name.width * scale)), max(1, round(name.height * scale)))
        # Heavier strokes than the running text's: the coverage widened by a
        # pixel each way before it is scaled.
        coverage = name.getchannel("A").filter(ImageFilter.MaxFilter(3)).resize(size, Image.LANCZOS)
        letters = Image.new("RGBA", size, accent)
        letters.putalpha(coverage)
        top = (h - size[1]) // 2 - h // 16
        image.alpha_composite(letters, ((w - size[0]) // 2, top))
        rule = top + size[1] + h // 12
        draw.rectangle(((w - size[0]) // 2, rule, (w + size[0]) // 2 - 1, rule + rim - 1), fill=accent)
        return image

    return draw_title_logo


def shaft(w, h):
    """A floor's shaft: a dark well with lit rungs."""
    image = Image.new("RGBA", (w, h), (24, 28, 34, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, w - 1, h - 1), outline=PANEL_RIM, width=3)
    for y in range(h // 8, h, h // 8):
        draw.line(((6, y), (w - 7, y)), fill=(90, 100, 110, 255), width=2)
    return image


def splash(colour):
    """A banner's backdrop: a wide band with pointed ends."""

    def draw_splash(w, h):
        image = Image.new("RGBA", (w, h), CLEAR)
        draw = ImageDraw.Draw(image)
        draw.polygon(((h // 2, 0), (w - 1 - h // 2, 0), (w - 1, h // 2), (w - 1 - h // 2, h - 1), (h // 2, h - 1),
                      (0, h // 2)), fill=colour)
        return image

    return draw_splash


# The loadout and armour pages' cards and panel, at the sizes the pages lay
# them out at on the 2048 x 1536 reference screen; white texts stand on
# their dark faces.
CARD_FACE = (70, 84, 104, 255)
CARD_BAND = (56, 68, 86, 255)
CARD_RIM = (120, 140, 164, 255)
CARD_FIELD = (82, 98, 120, 255)
WELL = (26, 32, 42, 255)
WELL_RIM = (60, 72, 90, 255)
ARMOUR_FACE = (40, 48, 60, 255)


def top_band(draw, box, radius, colour):
    """A band along a rounded box's top edge: rounded above, square below."""
    x0, y0, x1, y1 = box
    draw.rounded_rectangle(box, radius=radius, fill=colour)
    draw.rectangle((x0, max(y0, y1 - radius), x1, y1), fill=colour)


def weapon_card(w, h):
    """A weapon's card on the loadout page (545 x 284, drawn tinted grey
    and grown when chosen): a dark face, darker bands along its top and
    bottom where the weapon's name and type stand, and a lighter field
    behind the weapon's icon in its middle."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    edge = 3
    radius = h // 12
    rounded(draw, (0, 0, w - 1, h - 1), radius, CARD_FACE, CARD_RIM, edge)
    band = h // 7
    top_band(draw, (edge, edge, w - 1 - edge, band), radius - edge, CARD_BAND)
    draw.rounded_rectangle((edge, h - 1 - band, w - 1 - edge, h - 1 - edge), radius=radius - edge, fill=CARD_BAND)
    draw.rectangle((edge, h - 1 - band, w - 1 - edge, h - 1 - band + radius), fill=CARD_BAND)
    rounded(draw, (w // 3, band + h // 14, w - 1 - w // 3, h - 1 - band - h // 14), h // 16, CARD_FIELD)
    return image


def weapon_panel(w, h):
    """The loadout's weapon panel (900 x 350): a dark panel with a band
    along its top for the chosen weapon's name and rating, the three stat
    rows' field under it, and a well at its right for the upgrade cog and
    the kills or the price."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    edge = 3
    radius = 24
    rounded(draw, (0, 0, w - 1, h - 1), radius, PANEL, PANEL_RIM, edge)
    band = 58
    top_band(draw, (edge, edge, w - 1 - edge, band), radius - edge, (48, 58, 74, 255))
    draw.line((edge, band + 1, w - 1 - edge, band + 1), fill=PANEL_RIM, width=2)
    rounded(draw, (w * 4 // 5, band + 14, w - 1 - 18, h - 1 - 18), 16, WELL, WELL_RIM, 2)
    return image


def armour_card(w, h):
    """An outfit's card on the armour page (780 x 400): a dark face for the
    white stat rows, a light band along its top right where the outfit's
    name stands in black, and a well down its left third that the outfit's
    picture stands in (the stat rows start at 35% of the width)."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    edge = 3
    radius = 24
    rounded(draw, (0, 0, w - 1, h - 1), radius, ARMOUR_FACE, STEEL, edge)
    well = w * 33 // 100
    draw.rounded_rectangle((well + 12, edge, w - 1 - edge, h * 11 // 100), radius=radius - edge, fill=FACE)
    rounded(draw, (edge + 6, edge + 6, well, h - 1 - edge - 6), radius - edge - 6, WELL, WELL_RIM, 2)
    return image


GUNMETAL = (92, 100, 110, 255)
PLATE_RIM = (64, 72, 82, 255)
BOOT = (46, 42, 38, 255)
BELT = (60, 56, 44, 255)
VISOR = (70, 150, 210, 255)
# The outfits' pictures are drawn on a 180 x 400 grid, FIGURE_SCALE times
# larger and FIGURE_TOP down on a picture of FIGURE, clear under the feet.
# The armour page lays an outfit's card out from the heavy armour's
# picture's height (the card is 50 lower) and stands the picture on it from
# 95% of that height: the feet just above the card's bottom edge, the head
# above its top. The main menu fits the picture into its outfit cell grown
# by 80 above and below, over its credits strip: the feet stay above the
# strip. Lower than the store's
# band, which must stay the plate's tallest image: packed first, it stands
# at the texture's left edge, so that stretched it takes in no neighbour's
# pixels.
FIGURE_SCALE = 1.15
FIGURE_TOP = 2
FIGURE = (207, 550)


class FigureDraw:
    """Draws on the figures' grid: points scaled by FIGURE_SCALE and moved
    FIGURE_TOP down, widths and radii scaled and rounded."""

    def __init__(self, draw):
        self.draw = draw

    @staticmethod
    def _xy(values):
        flat = []
        for v in values:
            flat.extend(v if isinstance(v, tuple) else (v,))
        return [round(c * FIGURE_SCALE) + (FIGURE_TOP if i % 2 else 0) for i, c in enumerate(flat)]

    @staticmethod
    def _width(kw):
        if "width" in kw:
            kw["width"] = max(1, round(kw["width"] * FIGURE_SCALE))
        if "radius" in kw:
            kw["radius"] = round(kw["radius"] * FIGURE_SCALE)
        return kw

    def rectangle(self, box, **kw):
        self.draw.rectangle(self._xy(box), **self._width(kw))

    def rounded_rectangle(self, box, **kw):
        self.draw.rounded_rectangle(self._xy(box), **self._width(kw))

    def ellipse(self, box, **kw):
        self.draw.ellipse(self._xy(box), **self._width(kw))

    def pieslice(self, box, start, end, **kw):
        self.draw.pieslice(self._xy(box), start, end, **self._width(kw))

    def polygon(self, points, **kw):
        xy = self._xy(points)
        self.draw.polygon(list(zip(xy[0::2], xy[1::2])), **kw)

    def line(self, points, **kw):
        self.draw.line(self._xy(points), **self._width(kw))


def outfit_figure(armour):
    """An outfit's picture (207 x 550, the player standing on a clear
    ground): plain fatigues with an open collar for None; a helmet, a chest
    plate and shoulder pads of steel for "light"; gunmetal plates over the
    chest, shoulders, thighs and shins and a helmet with a visor for
    "heavy". The armour page stands it on the left of an outfit's card, its
    head above the card; the main menu fits it into its outfit cell."""

    def draw_figure():
        image = Image.new("RGBA", FIGURE, CLEAR)
        d = FigureDraw(ImageDraw.Draw(image))
        for x in (52, 94):
            d.rectangle((x, 232, x + 34, 372), fill=FATIGUES, outline=SEAM, width=2)
            d.rounded_rectangle((x - 4, 364, x + 37, 391), radius=6, fill=BOOT)
        for x in (16, 142):
            d.rounded_rectangle((x, 114, x + 22, 252), radius=9, fill=FATIGUES, outline=SEAM, width=2)
            d.ellipse((x - 1, 244, x + 23, 270), fill=SKIN)
        d.polygon(((36, 106), (144, 106), (132, 240), (48, 240)), fill=FATIGUES, outline=SEAM)
        d.rectangle((48, 224, 132, 240), fill=BELT)
        d.rectangle((78, 84, 102, 110), fill=SKIN)
        d.ellipse((60, 28, 120, 96), fill=SKIN)
        for x in (74, 98):
            d.rectangle((x, 60, x + 7, 66), fill=DARK)
        d.line((82, 82, 98, 82), fill=DARK, width=2)
        if armour is None:
            d.polygon(((76, 106), (104, 106), (90, 130)), fill=SKIN)
            d.line((90, 130, 90, 220), fill=SEAM, width=3)
            return image
        heavy = armour == "heavy"
        metal = GUNMETAL if heavy else STEEL
        if heavy:
            d.polygon(((44, 112), (136, 112), (128, 234), (52, 234)), fill=metal, outline=PLATE_RIM)
            for x in (50, 92):
                d.rectangle((x, 246, x + 38, 300), fill=metal, outline=PLATE_RIM, width=2)
                d.rectangle((x + 2, 318, x + 36, 362), fill=metal, outline=PLATE_RIM, width=2)
            pads = ((10, 100, 58, 146), (122, 100, 170, 146))
        else:
            d.polygon(((54, 118), (126, 118), (120, 196), (60, 196)), fill=metal, outline=PLATE_RIM)
            pads = ((14, 104, 54, 134), (126, 104, 166, 134))
        for box in pads:
            d.rounded_rectangle(box, radius=14, fill=metal, outline=PLATE_RIM, width=2)
        d.line((90, 124, 90, 190), fill=PLATE_RIM, width=3)
        d.pieslice((54, 16, 126, 92), 180, 360, fill=metal, outline=PLATE_RIM)
        d.rectangle((54, 50, 126, 56), fill=PLATE_RIM)
        if heavy:
            d.rectangle((64, 56, 116, 70), fill=VISOR, outline=PLATE_RIM)
        return image

    return draw_figure


def elevator_door(w, h):
    """A floor's elevator door, shut: two steel leaves in a dark frame, a
    seam between them and a lamp over them."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    rounded(draw, (0, 0, w - 1, h - 1), max(2, w // 12), PANEL, PANEL_RIM, 2)
    top = h // 8
    draw.rectangle((w // 2 - w // 10, h // 32 + 2, w // 2 + w // 10, top - 4), fill=GOLD)
    half = (w - 1) // 2
    for left, right in ((w // 10, half - 1), (half + 2, w - 1 - w // 10)):
        draw.rectangle((left, top, right, h - 1 - h // 20), fill=STEEL, outline=PANEL_RIM)
    return image


def elevator_inside(w, h):
    """The lit car behind an opening door: warm light, brightest at the
    top, over a darker floor."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        colour = (round(250 - 90 * t), round(220 - 100 * t), round(140 - 80 * t), 255)
        draw.line(((0, y), (w - 1, y)), fill=colour)
    draw.rectangle((0, h - 1 - h // 8, w - 1, h - 1), fill=(70, 60, 44, 255))
    return image


def backing(colour):
    """A band that a HUD text stands on: solid at its right end, fading out
    towards its left end and softly at its top and bottom. Drawn mirrored,
    so it is solid against the screen's left edge and fades into the view
    past the texts on it."""

    def draw_backing(w, h):
        solid = w * 3 // 5
        ramp = max(1, w - solid)
        edge = max(1, h // 6)
        image = Image.new("RGBA", (w, h), colour)
        alpha = Image.new("L", (w, h))
        alpha.putdata(
            [
                round(255 * min(1.0, (x + 0.5) / ramp) * min(1.0, (y + 0.5) / edge, (h - y - 0.5) / edge))
                for y in range(h)
                for x in range(w)
            ]
        )
        image.putalpha(alpha)
        return image

    return draw_backing


def store_bar(w, h):
    """The store's band across the screen: a dark panel between gold rims,
    with faint lines along it; stretched sideways, so it varies only down."""
    image = Image.new("RGBA", (w, h), PANEL)
    draw = ImageDraw.Draw(image)
    for y in range(h // 8, h - h // 8, 12):
        draw.line((0, y, w - 1, y), fill=(44, 54, 68, 255))
    band = max(2, h // 40)
    draw.rectangle((0, 0, w - 1, band * 3 - 1), fill=(24, 30, 40, 255))
    draw.rectangle((0, band, w - 1, band * 2 - 1), fill=GOLD)
    draw.rectangle((0, h - band * 3, w - 1, h - 1), fill=(24, 30, 40, 255))
    draw.rectangle((0, h - band * 2, w - 1, h - band - 1), fill=GOLD)
    return image


def store_brick(w, h):
    """A credit pack's card: a light face with a gold rim, a blue title band
    along its top (the title is written 18 in from its left and 1 down from
    its top, so the corners are tight), a dark well behind the pack's picture
    on the left, a dark counter right of it under the white credit count
    and its coin (drawn centred 76 down, the coin 48 in from the right
    edge), and a rule between the price and the prompt below it."""
    image = Image.new("RGBA", (w, h), CLEAR)
    draw = ImageDraw.Draw(image)
    edge = max(2, h // 50)
    rounded(draw, (0, 0, w - 1, h - 1), edge * 3, (226, 232, 240, 255), GOLD, edge)
    band = h * 13 // 100
    draw.rounded_rectangle((edge, edge, w - 1 - edge, band + edge * 2), radius=edge * 2, fill=(120, 170, 225, 255))
    draw.rectangle((edge, band, w - 1 - edge, band + edge * 2), fill=(226, 232, 240, 255))
    rim = max(3, h // 40)
    well = (rim * 3, h // 5, int(w * 0.4), h - rim * 3)
    rounded(draw, well, max(4, w // 30), (52, 62, 80, 255), GOLD_DARK, rim)
    counter = (int(w * 0.45), h * 76 // 300 - h // 15, w - rim * 4, h * 76 // 300 + h // 15)
    rounded(draw, counter, max(4, w // 40), (52, 62, 80, 255))
    draw.line((int(w * 0.45), h * 3 // 4, w - rim * 4, h * 3 // 4), fill=(180, 188, 200, 255), width=max(2, rim // 2))
    return image


def store_gloss(w, h):
    """The sweep across a brick: a slanted white band, soft at its sides."""
    image = Image.new("RGBA", (w, h), CLEAR)
    pixels = image.load()
    for y in range(h):
        shift = (h - 1 - y) * w // (2 * h)
        for x in range(w):
            d = abs(x - shift - w // 4)
            if d < w // 4:
                pixels[x, y] = (255, 255, 255, 255 - 255 * d // (w // 4))
    return image


def credit_pack(coins):
    """A credit pack: `coins` stacks of coins, taller to the right, on a
    shadow."""

    def draw_pack():
        size = 150
        image = Image.new("RGBA", (size, size), CLEAR)
        draw = ImageDraw.Draw(image)
        draw.ellipse((6, size - 30, size - 6, size - 6), fill=(0, 0, 0, 90))
        width = 46
        step = (size - 16 - width) // (len(coins) - 1) if len(coins) > 1 else 0
        for i, count in enumerate(coins):
            x = (size - width) // 2 if len(coins) == 1 else 8 + i * step
            for k in range(count):
                y = size - 40 - k * 11
                draw.ellipse((x, y, x + width - 1, y + 22), fill=COIN_RIM)
                draw.ellipse((x + 2, y - 2, x + width - 3, y + 17), fill=COIN)
            top = size - 40 - (count - 1) * 11
            draw.rectangle((x + width // 2 - 3, top + 2, x + width // 2 + 2, top + 12), fill=COIN_RIM)
        return image

    return draw_pack


GOLD_DARK = (160, 120, 40, 255)
OPTIONS_LIT = (250, 208, 100, 255)
OPTIONS_LIT_RIM = (255, 242, 200, 255)
LIGHT = (240, 240, 240, 255)
BLUE = (80, 150, 230, 255)
ORANGE = (230, 130, 40, 255)
PURPLE = (150, 90, 200, 255)
GREEN_DARK = (50, 110, 60, 255)
TRANSLUCENT = (255, 255, 255, 110)
MAP_RIM = (16, 18, 24, 255)

# name: (width, height, drawer(width, height)).
SHAPES = {
    "STORE_BAR": (64, 560, store_bar),
    "BRICK_EQUIPPED": (900, 350, weapon_panel),
    "LEVEL_BTN": (500, 170, face(LEVEL_FACE, FACE_RIM, LEVEL_SHINE)),
    # The lit part of an options slider, stretched along the bar up to the
    # value and drawn over the bar's dim groove: bright, so a full bar reads
    # full; low, so the caption over the bar and the number on the knob
    # keep clear of it.
    "OPTIONS_BAR": (600, 40, bar(OPTIONS_LIT, OPTIONS_LIT_RIM)),
    "BRICK_LOCKEDTITLE": (200, 60, face(GREY_FACE, GREY_RIM)),
    "SPLASH_KILLSTREAK": (500, 100, splash(RED_FACE)),
    "SPLASHBG_POW": (500, 100, splash(ORANGE)),
    "SPLASHBG_POWBREAK": (500, 100, splash(PURPLE)),
    "SPLASHBG_COMMON": (500, 100, splash(PANEL_RIM)),
    "SPLASHBG_WEAPON": (500, 100, splash(BLUE)),
    "BUTTON_STORE_START": (240, 96, face(GREEN_DARK, GREEN)),
    "SPLASH_OBJECTIVECOMPLETE": (500, 100, splash(GREEN)),
    "SPLASH_HIGHSCORE": (500, 100, splash(GOLD)),
    "BRICK_RATING": (140, 56, face(FACE, GOLD_DARK)),
    "ICON_PLAY": (64, 64, glyph(CLEAR, LIGHT, g_play)),
    "ICON_INTERACT": (64, 64, glyph(BLUE, LIGHT, g_dot)),
    "HEART_STATE_3": (24, 24, glyph(CLEAR, RED, g_heart)),
    "HEART_STATE_2": (24, 24, glyph(CLEAR, (230, 120, 120, 255), g_heart)),
    "ICON_CHALLENGE_ACHIEVEMENT": (64, 64, glyph(GOLD_DARK, LIGHT, g_star)),
    "ICON_CHALLENGE_SHAFT": (64, 64, glyph(PANEL_RIM, LIGHT, g_level)),
    "ICON_CHALLENGE_FLOOR": (64, 64, glyph(PANEL_RIM, LIGHT, g_bars)),
    "ICON_PROFILEDEFAULT": (96, 96, glyph(PANEL_RIM, LIGHT, g_person)),
    "ICON_WEAPONMAXUPGRADED": (64, 64, glyph(GOLD_DARK, LIGHT, g_star)),
    "ICON_KILLCOUNT": (48, 48, glyph(CLEAR, LIGHT, g_skull)),
    "BUTTON_SORT": (96, 96, glyph(PANEL, LIGHT, g_sort)),
    "BUTTON_REFRESH": (96, 96, glyph(PANEL, LIGHT, g_circle_arrow)),
    "BUTTON_BACK": (96, 96, arrow(LIGHT, "left")),
    "BUTTON_CHALLENGES": (96, 96, glyph(PANEL, GOLD, g_star)),
    "BUTTON_STORE_END": (48, 96, cap(GREEN_DARK, GREEN)),
    "OVERHEAT_BAR": (256, 24, bar(ORANGE, RED_RIM)),
    "SPLASH_WEAPONLEVEL": (500, 100, splash(BLUE)),
    "ICON_YES_ACCEPT": (64, 64, glyph(GREEN_DARK, LIGHT, g_check)),
    "ICON_LEVELCOG_GOLD": (64, 64, glyph(CLEAR, GOLD, g_cog)),
    "ICON_NO_EXIT": (64, 64, glyph(RED_RIM, LIGHT, g_cross)),
    "SWITCHARROW": (48, 64, arrow(LIGHT, "right")),
    "HEALTHBAR_STARTFRAME": (24, 40, cap(PANEL, PANEL_RIM)),
    "HEALTHBAR_STARTPART": (16, 32, cap(GREEN, GREEN_DARK)),
    "ICON_OVERHEAT": (48, 48, glyph(CLEAR, ORANGE, g_flame)),
    "HEALTHBAR_ENDFRAME": (24, 40, fill(PANEL_RIM)),
    "HEALTHBAR_MIDFRAME": (32, 40, bar(PANEL, PANEL_RIM)),
    "HEALTHBAR_MID": (32, 32, bar(GREEN, GREEN_DARK)),
    "HEALTHBAR_END": (16, 32, fill(GREEN_DARK)),
    "SLICE_BGFILL": (32, 32, fill(PANEL)),
    "COMBOBAR_BASE": (320, 48, bar(PANEL, PANEL_RIM)),
    "FRAME_SELECTION": (760, 170, glow_frame),
    "SPLASH_BACKGROUND": (640, 160, splash((20, 24, 30, 220))),
    "POPUP_BUTTON_GRAY": (700, 110, face(GREY_FACE, GREY_RIM)),
    # The HUD's score panel (three quarters of it) and the task rows' band:
    # low enough that the health bar under the panel stays clear of the
    # kill streak below it.
    "BUTTON_BASE": (480, 88, backing(PANEL)),
    "FADING_LINE": (256, 4, fading(LIGHT)),
    "DIRTBLOTCH_A": (128, 128, glyph(CLEAR, (255, 255, 255, 160), g_blotch)),
    "ADDITIVE_SPARKLE": (64, 64, soft(LIGHT)),
    "STORE_BRICKGLOSS": (160, 300, store_gloss),
    "CONTROL_AREA_SMALL": (192, 192, ring((255, 255, 255, 120))),
    "CONTROL_GLOW": (192, 192, soft((120, 190, 255, 255))),
    "COMBOBAR_BASE_SMALL": (200, 32, bar(PANEL, PANEL_RIM)),
    "GLOW_MID": (32, 64, soft((140, 200, 255, 255))),
    "GLOW_LEFT": (32, 64, soft((140, 200, 255, 255))),
    "ADDITIVE_BLOB": (64, 64, soft(LIGHT)),
    "LINE_2PX": (16, 2, fill(LIGHT)),
    "CONTROL_AIM": (128, 128, glyph((255, 255, 255, 90), LIGHT, g_target)),
    "CONTROL_WALK": (128, 128, glyph((255, 255, 255, 90), LIGHT, g_dot)),
    "ICON_GORRAN_D": (48, 48, glyph(CLEAR, PURPLE, g_bug)),
    # The chapters' and the social pages' side arrows: narrow enough that at
    # the floor select's 0.7, 20 units in from the screen's edge, the arrow
    # stays clear of the chapter panel on a 4:3 screen.
    "ARROW_LARGE_SWIPE": (64, 96, arrow(TRANSLUCENT, "left")),
    "OVERHEAT_BASE": (256, 32, bar(PANEL, PANEL_RIM)),
    # The minimap's markers, sized for their scales there: the player's
    # half size, the others' quarter, the exit its own.
    "MM_LARGENPC": (104, 104, heading(ARROW_WHITE, MAP_RIM, "body")),
    "ELEVATOR_OPEN": (80, 120, elevator_inside),
    "ICON_GORRAN_B": (48, 48, glyph(CLEAR, ORANGE, g_bug)),
    "ICON_GORRAN_NEST": (48, 48, glyph(CLEAR, PURPLE, g_nest)),
    "LEVELUP_RING": (128, 128, ring(GOLD)),
    # The slider's knob: dark and wide enough for the white number written
    # on it, from 0 to 100.
    "OPTIONS_SLIDER": (96, 64, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
    "ICON_LOCK": (64, 64, glyph(CLEAR, LIGHT, g_lock)),
    "FRAME_CURSOR_SLANT": (32, 48, slant(LIGHT)),
    "ICON_GORRAN_A": (48, 48, glyph(CLEAR, GREEN, g_bug)),
    "FRAME_SELSTRAIGHT": (64, 16, fill((140, 200, 255, 200))),
    "FRAME_SELEDGE": (16, 16, corner((140, 200, 255, 200))),
    "BOX_ARROW_RIGHT": (32, 32, arrow(LIGHT, "right")),
    "BOX_ARROW_DOWN": (32, 32, arrow(LIGHT, "down")),
    "FRAME_PROFILEIMG": (112, 112, outline(LIGHT, 4)),
    "ICON_RESETCAMERA": (64, 64, glyph(PANEL, LIGHT, g_camera)),
    "MM_PING": (32, 32, ring(GOLD)),
    "ICON_GORRAN_C": (48, 48, glyph(CLEAR, BLUE, g_bug)),
    "ICON_LEVELCOG_RIM": (64, 64, ring(GOLD_DARK)),
    "ICON_LEVELCOG_BASE": (64, 64, glyph(CLEAR, STEEL, g_cog)),
    "ELEVATOR_CLOSED": (100, 140, elevator_door),
    "ICON_TRIS": (48, 48, glyph(CLEAR, LIGHT, g_tris)),
    "OBJECTIVE_CIRCLE": (64, 64, ring(GOLD)),
    # A rating star, white so that it takes the colour it is drawn in; shown
    # at half its size, three abreast on "BRICK_RATING".
    "ICON_RATING": (60, 60, glyph(CLEAR, LIGHT, g_star)),
    "MM_NPC": (72, 72, heading(ARROW_WHITE, MAP_RIM, "body")),
    "MM_OBJECTIVE": (20, 20, disc(GOLD)),
    "MM_HERO": (80, 80, heading(ARROW_WHITE, MAP_RIM, "arrow")),
    "ICON_SPEED": (48, 48, glyph(CLEAR, LIGHT, g_speed)),
    "ICON_POWERS": (48, 48, glyph(CLEAR, LIGHT, g_bolt)),
    "ICON_ARMOR": (48, 48, glyph(CLEAR, LIGHT, g_shield)),
    "MENU_COUNTERWEIGHT": (40, 80, face(FACE, FACE_RIM)),
    "ICON_FIRERATE": (48, 48, glyph(CLEAR, LIGHT, g_bars)),
    "ICON_HEATSINK": (48, 48, glyph(CLEAR, LIGHT, g_heat)),
    "ICON_DAMAGE": (48, 48, glyph(CLEAR, LIGHT, g_skull)),
    "CIRCLE": (64, 64, disc(LIGHT)),
    "MM_EXIT": (40, 40, doorway(ARROW_WHITE, MAP_RIM)),
    "ICON_OPTIONS": (64, 64, glyph(CLEAR, LIGHT, g_options)),
    "MM_ENTRANCE": (20, 20, disc(STEEL)),
    "ICON_RESTART": (64, 64, glyph(CLEAR, LIGHT, g_circle_arrow)),
    "OBJECTIVE_COMPASS": (64, 64, glyph(CLEAR, GOLD, g_compass)),
    "POPUP_CORNER": (32, 32, corner(PANEL, PANEL_RIM)),
    "ICON_CONTINUE": (64, 64, glyph(CLEAR, LIGHT, g_continue)),
    "ICON_LEADERBOARD_SMALL": (32, 32, glyph(CLEAR, LIGHT, g_podium)),
    "COSTBAR_END": (16, 40, cap(PANEL, GOLD_DARK)),
    "ICON_HUDPAUSE": (64, 64, glyph((0, 0, 0, 120), LIGHT, g_pause)),
    "COSTBAR_STRETCH": (32, 40, bar(PANEL, GOLD_DARK)),
    "ICON_CURRENCY_SMALL": (48, 48, coin_small),
    # The main menu's panel titles carry these at their left or right end,
    # within the 38-unit title strip.
    "MENU_LOADOUT": (40, 40, glyph(CLEAR, LIGHT, g_gun)),
    "ICON_LEVELCOG_SMALL": (24, 24, glyph(CLEAR, GOLD, g_cog)),
    "MENU_LEADERBOARD": (40, 40, glyph(CLEAR, LIGHT, g_podium)),
    "DS_FILL": (16, 16, fill((0, 0, 0, 90))),
    "ICON_BIOHAZARD": (64, 64, glyph(CLEAR, GOLD, g_hazard)),
    "POPUP_LEFT": (32, 32, edge(PANEL, PANEL_RIM, False)),
    "POPUP_UP": (32, 32, edge(PANEL, PANEL_RIM, True)),
    "DS_LEFT": (16, 16, edge((0, 0, 0, 90), (0, 0, 0, 40), False)),
    "DS_UP": (16, 16, edge((0, 0, 0, 90), (0, 0, 0, 40), True)),
    "ICON_LEVEL": (48, 48, glyph(CLEAR, LIGHT, g_level)),
    "PAGE_EMPTY": (24, 24, glyph(CLEAR, LIGHT, g_page)),
    "PAGE_FILLED": (24, 24, glyph(CLEAR, LIGHT, g_page_full)),
    "DS_CORNER": (16, 16, corner((0, 0, 0, 90))),
    "MENU_PLAY": (40, 40, glyph(CLEAR, LIGHT, g_play)),
    "BUTTON_BRACKET": (32, 32, bracket(LIGHT)),
    "FRAME_CURSOR_CORNER": (24, 24, bracket(LIGHT)),
    "BOXROUND_EDGE": (32, 32, edge(LIGHT, LIGHT, True)),
    "BOXROUND_CORNER": (32, 32, corner(LIGHT)),
    "FRAME_CURSOR_VERTICAL": (24, 24, edge(CLEAR, LIGHT, False)),
    "FRAME_CURSOR_HORIZONTAL": (24, 24, edge(CLEAR, LIGHT, True)),
    "BRICK_WEAPON": (545, 284, weapon_card),
    "WPN_ASSAULT_A": (256, 96, glyph(CLEAR, STEEL, g_gun)),
    "LOGO_DRELVANE": (640, 200, g_title_logo(PANEL, GOLD)),
    "LBOARD_LONGBUTTON": (1200, 110, face(PANEL, PANEL_RIM)),
    "LEVEL_SHAFT": (128, 512, shaft),
    "CHAR_MYSTERYMAN": (160, 160, glyph(PANEL, STEEL, g_face)),
    "POPUP_BUTTON": (700, 110, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
    "POPUP_BUTTON_RED": (700, 110, face(RED_FACE, RED_RIM)),
    "POPUP_BUTTON_SELECTED": (700, 110, outline((140, 200, 255, 255), 6)),
    "BRICK_ARMOR": (780, 400, armour_card),
    "BRICK_STORE": (440, 300, store_brick),
    # The main menu's buttons: plain faces, since the menu draws each one's
    # content (white texts, icons, the weapons and the outfit) over it.
    "MENUBTN_ARMOR": (420, 110, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
    "MENUBTN_LEVEL": (420, 110, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
    "LOGO_QUARVEL": (512, 160, g_logo(PANEL, BLUE)),
    "MENUBTN_WEAPON": (420, 110, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
    "MENUBTN_PLAY": (420, 110, face(BUTTON_FACE, BUTTON_RIM, BUTTON_SHINE)),
}

for _name, (_w, _h, _draw) in SHAPES.items():
    IMAGES[_name] = (lambda w, h, d: lambda: d(w, h))(_w, _h, _draw)

# The outfits' pictures (player.hxx): the player without plates, in light
# and in heavy armour. The armour page lays its cards out from the heavy
# one's height.
IMAGES["ICON_NO_ARMOR"] = outfit_figure(None)
IMAGES["ARMOR_LIGHT"] = outfit_figure("light")
IMAGES["ARMOR_HEAVY"] = outfit_figure("heavy")

# The store's credit packs (150 x 150), named by the products' "icon".
IMAGES["ICON_CREDITS_SMALL"] = credit_pack([4])
IMAGES["ICON_CREDITS_MEDIUM"] = credit_pack([4, 7])
IMAGES["ICON_CREDITS_LARGE"] = credit_pack([5, 8, 10])


def draw_into(folder):
    for name, draw in IMAGES.items():
        draw().save(os.path.join(folder, name + ".png"))


def draw_pictures(folder):
    for name, draw in PICTURES.items():
        draw().save(os.path.join(folder, name + ".png"))


# The plate's texture may be 4096 wide: the shelf pages' cards and panels
# (a weapon panel of 900 x 350, an outfit card of 780 x 440 and the outfits'
# standing pictures) no longer fit on 2048 x 2048 beside the rest.
MAX_SIDE = 4096


def pack(art, plate, png, quiet=False):
    return subprocess.call([sys.executable, PACKER, plate, png, art, "--max-size", str(MAX_SIDE)],
                           stdout=subprocess.DEVNULL if quiet else None)


def same_pixels(a, b):
    """Whether the two files hold the same picture: the same size and mode,
    and every channel of every pixel. A difference image's bounding box would
    look at alpha alone and pass any colour change in an opaque pixel. The raw
    samples keep what a conversion would round away (16-bit channels); the
    conversion to RGBA applies what the raw samples leave out (a palette, a
    transparent colour)."""
    if not os.path.exists(b):
        return False
    with Image.open(a) as left, Image.open(b) as right:
        if left.size != right.size or left.mode != right.mode or left.tobytes() != right.tobytes():
            return False
        return left.convert("RGBA").tobytes() == right.convert("RGBA").tobytes()


def same_bytes(a, b):
    if not os.path.exists(b):
        return False
    with open(a, "rb") as left, open(b, "rb") as right:
        return left.read() == right.read()


def table_names():
    """The names of the UI image table, from its list in the engine."""
    with open(TABLE) as header:
        return re.findall(r"^  X\(([A-Z0-9_]+)\)", header.read(), re.M)


def missing_from_plate(art):
    """The table's names that no image of `art` gives the plate."""
    have = {name[:-4].upper() for name in os.listdir(art) if name.endswith(".png")}
    return [name for name in table_names() if name not in have]


def check():
    """Draws and packs in a scratch folder; names every committed file that
    differs from what it made, and every image of the UI table the plate
    lacks."""
    drifted = []
    missing = missing_from_plate(ART)
    for name in missing:
        print("ui_plate: the UI image table's %s is not on the plate" % name, file=sys.stderr)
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
    return 1 if drifted or missing else 0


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
