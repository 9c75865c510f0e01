#!/usr/bin/env python3
"""Writes every BMP code point from U+0001 to U+FFFF, surrogates left out, in
order to standard output, encoded as UTF-8 ("utf8") or as UTF-16 little-endian
("utf16"). The text encoding tests compare the engine's conversions with it."""
import sys

text = "".join(chr(c) for c in range(1, 0x10000) if not 0xD800 <= c <= 0xDFFF)
codec = {"utf8": "utf-8", "utf16": "utf-16-le"}[sys.argv[1]]
sys.stdout.buffer.write(text.encode(codec))
