"""The drift check of the front end's generated images (tools/plates/ui_plate.py,
whose picture comparison the launch pictures' check shares): a committed
picture passes only when its size, its mode and every channel of every pixel
are what the script makes. An opaque pixel whose colour alone changed is the
case a difference image's bounding box passed."""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "plates"))

import ui_plate  # noqa: E402

OPAQUE = (40, 48, 60, 255)


def picture(mode="RGBA", size=(4, 3), colour=OPAQUE):
    return Image.new(mode, size, colour[:len(mode)] if mode in ("RGB", "RGBA") else colour)


def one_pixel(image, colour):
    image.putpixel((2, 1), colour)
    return image


def palette(second):
    image = Image.new("P", (4, 3), 0)
    image.putpalette([40, 48, 60] + list(second))
    image.putpixel((2, 1), 1)
    return image


class SamePixelsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)

    def save(self, name, image):
        path = os.path.join(self.scratch.name, name)
        image.save(path)
        return path

    def test_every_channel_size_and_mode_count(self):
        cases = [
            ("the same picture", picture(), picture(), True),
            ("one opaque pixel's red", picture(), one_pixel(picture(), (41, 48, 60, 255)), False),
            ("one opaque pixel's blue", picture(), one_pixel(picture(), (40, 48, 61, 255)), False),
            ("one pixel's alpha", picture(), one_pixel(picture(), (40, 48, 60, 254)), False),
            ("a hidden colour under no alpha", one_pixel(picture(), (0, 0, 0, 0)),
             one_pixel(picture(), (9, 0, 0, 0)), False),
            ("one column more", picture(), picture(size=(5, 3)), False),
            ("the same colours without alpha", picture(), picture("RGB"), False),
            ("one palette colour", palette((200, 40, 40)), palette((200, 40, 41)), False),
        ]
        for why, made, committed, same in cases:
            with self.subTest(why):
                self.assertEqual(ui_plate.same_pixels(self.save("made.png", made), self.save("committed.png", committed)),
                                 same)

    def test_a_missing_committed_file_differs(self):
        self.assertFalse(ui_plate.same_pixels(self.save("made.png", picture()),
                                              os.path.join(self.scratch.name, "none.png")))


class CheckTest(unittest.TestCase):
    """The check run against a copy of the committed images and plate."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        art = os.path.join(scratch.name, "art")
        plates = os.path.join(scratch.name, "ui")
        shutil.copytree(ui_plate.ART, art)
        shutil.copytree(os.path.dirname(ui_plate.PNG), plates)
        for name, path in (("ART", art), ("PLATE", os.path.join(plates, "ui.plate")),
                           ("PNG", os.path.join(plates, "ui.png"))):
            self.addCleanup(setattr, ui_plate, name, getattr(ui_plate, name))
            setattr(ui_plate, name, path)

    def check(self):
        printed = io.StringIO()
        with contextlib.redirect_stderr(printed):
            status = ui_plate.check()
        return status, printed.getvalue()

    def recolour(self, path, x, y, colour):
        with Image.open(path) as image:
            image.load()
        self.assertEqual(image.getpixel((x, y))[3], 255, "the pixel changed must be opaque")
        image.putpixel((x, y), colour)
        image.save(path)

    def test_the_committed_files_pass(self):
        self.assertEqual(self.check(), (0, ""))

    def test_one_recoloured_pixel_of_a_portrait_or_the_plate_fails_naming_its_file(self):
        portrait = os.path.join(ui_plate.ART, "soldier_NEUTRAL.png")
        cases = [(portrait, 24, 30), (ui_plate.PNG, 0, 0)]
        for path, x, y in cases:
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as original:
                    kept = original.read()
                self.recolour(path, x, y, (224, 182, 146, 255))
                status, printed = self.check()
                with open(path, "wb") as restored:
                    restored.write(kept)
                self.assertEqual(status, 1)
                self.assertIn(path + " differs", printed)
                self.assertEqual(printed.count("differs"), 1, printed)


if __name__ == "__main__":
    unittest.main()
