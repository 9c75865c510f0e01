#!/usr/bin/python3
"""Writes the image loader fixtures into this folder.

Needs Debian's /usr/bin/python3 with python3-pil and python3-numpy, and
ImageMagick's convert (imagemagick) and nvcompress (libnvtt-bin). Run from anywhere; the output is
the same on every run.
"""

import io
import os
import struct
import subprocess
import zlib

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def picture(width, height):
    """RGBA gradients with hard edges and an alpha ramp over on/off alpha."""
    y, x = np.mgrid[0:height, 0:width]
    r = (x * 255 // max(width - 1, 1)) ^ ((y // 4) * 16)
    g = (y * 255 // max(height - 1, 1))
    b = ((x + 2 * y) * 37) % 256
    a = np.where(y < height // 2, (x * 255) // max(width - 1, 1), np.where((x + y) % 3, 255, 0))
    rgba = np.stack([r, g, b, a], axis=-1).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def png_chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png16(name, rgb16, alpha):
    """A 16-bit truecolour PNG with an sRGB chunk, written by hand: Pillow
    writes no 16-bit colour PNG."""
    height, width, channels = rgb16.shape
    raw = b"".join(b"\0" + rgb16[row].astype(">u2").tobytes() for row in range(height))
    colour_type = 6 if alpha else 2
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, colour_type, 0, 0, 0))
    data += png_chunk(b"sRGB", b"\0")
    data += png_chunk(b"IDAT", zlib.compress(raw, 9))
    data += png_chunk(b"IEND", b"")
    open(path(name), "wb").write(data)


def make_png():
    src = picture(37, 23)
    src.save(path("png_rgba.png"))
    src.convert("RGB").quantize(colors=200).save(path("png_palette.png"), transparency=3)
    src.convert("LA").save(path("png_grey_alpha.png"))
    subprocess.run(["convert", path("png_rgba.png"), "-strip", "-interlace", "PNG", "PNG32:" + path("png_interlaced.png")],
                   check=True)
    # 16 bits: values that do not sit on multiples of 257, so the narrowing rounds.
    y, x = np.mgrid[0:9, 0:13]
    rgb16 = np.stack([x * 5000 + 77, y * 7000 + 1234, (x * y * 911) % 65536, 65535 - x * 3001], axis=-1)
    png16("png_rgb16_srgb.png", rgb16[:, :, :3], False)
    # A header that claims 100000 x 100000 pixels over a few bytes of data.
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0))
    data += png_chunk(b"IDAT", zlib.compress(b"\0" * 64))
    data += png_chunk(b"IEND", b"")
    open(path("png_huge_header.png"), "wb").write(data)


def make_jpeg():
    src = picture(37, 23).convert("RGB")
    src.save(path("jpeg_baseline.jpg"), quality=90)
    src.save(path("jpeg_progressive.jpg"), quality=85, progressive=True)
    src.convert("L").save(path("jpeg_grey.jpg"), quality=90)
    src.convert("CMYK").save(path("jpeg_cmyk.jpg"), quality=90)
    Image.new("RGB", (2048, 8), (40, 120, 200)).save(path("jpeg_2048.jpg"))
    Image.new("RGB", (2049, 16), (40, 120, 200)).save(path("jpeg_2049.jpg"))


def make_tga():
    src = picture(13, 7)
    for mode, name in (("L", "tga_8.tga"), ("LA", "tga_16.tga"), ("RGB", "tga_24.tga"), ("RGBA", "tga_32.tga")):
        src.convert(mode).save(path(name), orientation=1)


def dds_header(width, height, mips, flags, fourcc, bits, masks):
    pixel_format = struct.pack("<II4sI4I", 32, flags, fourcc, bits, *masks)
    header = struct.pack("<7I", 124, 0x1007, height, width, 0, 0, mips) + b"\0" * 44 + pixel_format
    header += struct.pack("<4I", 0x1000, 0, 0, 0) + b"\0" * 4
    assert len(header) == 124
    return b"DDS " + header


def make_dds():
    src = picture(16, 16)
    masks = (0xFF, 0xFF00, 0xFF0000, 0)
    open(path("dds_rgb888.dds"), "wb").write(dds_header(16, 16, 1, 0x40, b"\0" * 4, 24, masks) +
                                            src.convert("RGB").tobytes())
    src.save(path("dds_source.png"))
    for kind in ("dxt1", "dxt5"):
        subprocess.run(["convert", path("dds_source.png"), "-define", "dds:compression=" + kind,
                        "-define", "dds:mipmaps=2", path("dds_%s_mips.dds" % kind)], check=True)
    # ImageMagick writes DXT5 when asked for DXT3; NVIDIA's nvcompress
    # (libnvtt-bin) writes it, with the whole chain down to 1 x 1.
    subprocess.run(["nvcompress", "-bc2", "-alpha", path("dds_source.png"), path("dds_dxt3_mips.dds")], check=True,
                   stdout=subprocess.DEVNULL)


def pvr3_header(width, height, mips, pixel_format, channel_type, metadata):
    return struct.pack("<IIQIIIIIIIII", 0x03525650, 0, pixel_format, 0, channel_type, height, width, 1, 1, 1, mips,
                       len(metadata)) + metadata


def make_pvr():
    # 64 x 16 RGBA8888, four levels, after 16 bytes of metadata.
    levels, w, h = [], 64, 16
    for _ in range(4):
        levels.append(picture(w, h).tobytes())
        w, h = max(w // 2, 1), max(h // 2, 1)
    rgba = struct.unpack("<Q", b"rgba" + bytes([8, 8, 8, 8]))[0]
    metadata = struct.pack("<III", 0x03525650, 1, 4) + b"meta"
    open(path("pvr3_rgba_mips.pvr"), "wb").write(pvr3_header(64, 16, 4, rgba, 0, metadata) + b"".join(levels))
    # 256 x 128 PVRTC 4 bpp (format index 2): blocks of noise, not decoded here.
    blocks = np.random.default_rng(7).integers(0, 256, 256 * 128 // 2, dtype=np.uint8).tobytes()
    open(path("pvr3_pvrtc4.pvr"), "wb").write(pvr3_header(256, 128, 1, 2, 0, b"") + blocks)
    # Legacy RGB565 32 x 8 with three mips, the last cut short by one byte.
    sizes = [(32, 8), (16, 4), (8, 2), (4, 1)]
    data = b"".join(np.arange(w * h, dtype="<u2").tobytes() for w, h in sizes)[:-1]
    header = struct.pack("<13I", 52, 8, 32, 3, 0x13, 32 * 8 * 2, 16, 0xF800, 0x07E0, 0x001F, 0, 0x21525650, 4)
    open(path("pvr2_rgb565_short_mip.pvr"), "wb").write(header + data)


if __name__ == "__main__":
    make_png()
    make_jpeg()
    make_tga()
    make_dds()
    make_pvr()
