#!/usr/bin/env python3
"""Writes every BMP code point from U+0001 to U+FFFF, surrogates left out, in
order to standard output, encoded as UTF-8 ("utf8") or as UTF-16 little-endian
("utf16"). The text encoding tests compare the engine's conversions with it.

"valid FILE": for each line of FILE (a byte sequence in hex), "1" when Python's
strict UTF-8 decoder takes the bytes and "0" when it refuses them, one line
each; the tests compare the engine's UTF-8 check with it."""
import sys


def valid(data):
    try:
        data.decode("utf-8", "strict")
        return True
    except UnicodeDecodeError:
        return False


if sys.argv[1] == "valid":
    with open(sys.argv[2]) as lines:
        verdicts = ["1" if valid(bytes.fromhex(line.strip())) else "0" for line in lines]
    sys.stdout.write("\n".join(verdicts) + "\n")
else:
    text = "".join(chr(c) for c in range(1, 0x10000) if not 0xD800 <= c <= 0xDFFF)
    codec = {"utf8": "utf-8", "utf16": "utf-16-le"}[sys.argv[1]]
    sys.stdout.buffer.write(text.encode(codec))
