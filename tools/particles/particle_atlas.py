#!/usr/bin/python3
"""particle_atlas: draws the particle images and packs them into the atlas.

    particle_atlas.py [<out.plate> <out.png>]

Draws five 32 x 32 RGBA images with numpy: "dot" (a soft round spot),
"spark" (a thin streak along the tile's height), "smoke" (a noisy puff),
"flash" (a four-pointed burst) and "ember" (a small hot core with a warm
glow). The particle materials tint them by the particles' colours, so all but
the ember are white with their shape in the alpha channel. They are packed
with tools/plates into the plate and atlas the game's particle materials use,
by default data/archives/data/textures/particles.plate and particles.png.
The noise is seeded: the same script draws the same images.

Needs Pillow and numpy: run it with Debian's /usr/bin/python3
(python3-pil, python3-numpy).
"""

import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

SIZE = 32
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_PLATE = os.path.join(ROOT, "data", "archives", "data", "textures", "particles.plate")
DEFAULT_PNG = os.path.join(ROOT, "data", "archives", "data", "textures", "particles.png")


def grid():
    """Pixel centres in -1..1 on both axes."""
    c = (np.arange(SIZE) + 0.5) / SIZE * 2.0 - 1.0
    return np.meshgrid(c, c)


def rgba(alpha, color=(1.0, 1.0, 1.0)):
    """An image of one colour (or per-pixel colour planes) over `alpha`."""
    alpha = np.clip(alpha, 0.0, 1.0)
    planes = [np.broadcast_to(np.asarray(c, dtype=float), alpha.shape) for c in color]
    pixels = np.stack(planes + [alpha], axis=-1)
    return Image.fromarray(np.round(pixels * 255.0).astype(np.uint8), "RGBA")


def dot():
    x, y = grid()
    return rgba(np.exp(-(x * x + y * y) * 4.0) * (x * x + y * y < 1.0))


def spark():
    x, y = grid()
    return rgba(np.exp(-(x * x) * 60.0) * np.clip(1.0 - np.abs(y), 0.0, 1.0) ** 0.5)


def smoke():
    x, y = grid()
    rng = np.random.default_rng(1234)
    # Noise at three scales, blown up to the image and summed.
    noise = np.zeros((SIZE, SIZE))
    for cells, weight in ((4, 0.5), (8, 0.3), (16, 0.2)):
        coarse = rng.random((cells, cells))
        noise += weight * np.kron(coarse, np.ones((SIZE // cells, SIZE // cells)))
    falloff = np.clip(1.0 - np.sqrt(x * x + y * y), 0.0, 1.0)
    return rgba(falloff ** 1.5 * (0.4 + 0.6 * noise))


def flash():
    x, y = grid()
    r = np.sqrt(x * x + y * y)
    rays = np.exp(-np.abs(x * y) * 40.0) * np.clip(1.0 - r, 0.0, 1.0)
    core = np.exp(-r * r * 12.0)
    return rgba(np.maximum(rays, core))


def ember():
    x, y = grid()
    r2 = x * x + y * y
    core = np.exp(-r2 * 30.0)
    glow = np.exp(-r2 * 6.0)
    # White-hot centre fading to orange at the rim.
    return rgba(glow, (np.ones_like(r2), 0.55 + 0.45 * core, 0.15 + 0.85 * core))


IMAGES = {"dot": dot, "spark": spark, "smoke": smoke, "flash": flash, "ember": ember}


def main(argv):
    plate, png = (argv[1], argv[2]) if len(argv) == 3 else (DEFAULT_PLATE, DEFAULT_PNG)
    packer = os.path.join(ROOT, "tools", "plates", "plates.py")
    with tempfile.TemporaryDirectory() as folder:
        for name, draw in IMAGES.items():
            draw().save(os.path.join(folder, name + ".png"))
        return subprocess.call([sys.executable, packer, plate, png, folder])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
