#!/usr/bin/python3
"""The stream form of one damage message, worked out from its field table
alone, for the effects tests.

  damage_bytes.py SENDER TARGET AMOUNT TYPE CONTEXT GRADE AMBUSH ATTACKER
                  DX DY DZ PX PY PZ PIERCE AFFLICTION AFFTIME SPLASH

Prints the 66 bytes as lower-case hexadecimal. The fields go out from the
last declared to the first: splash, affliction time, affliction, pierce,
position, direction, attacker, ambush, hit grade, context, type, amount,
target, sender. Ids are u32, codes i32, all little-endian; a real is a
signed 16.16 word, the value times 65536 cut toward zero; a flag is one
byte, 01 for any non-zero value.
"""

import struct
import sys


def real(text):
    return struct.pack("<i", int(float(text) * 65536))


def whole(text):
    return struct.pack("<i", int(text))


def ident(text):
    return struct.pack("<I", int(text))


def flag(text):
    return b"\x01" if int(text) else b"\x00"


def main(args):
    (sender, target, amount, kind, context, grade, ambush, attacker,
     dx, dy, dz, px, py, pz, pierce, affliction, afftime, splash) = args
    out = (flag(splash) + real(afftime) + whole(affliction) + real(pierce) +
           real(px) + real(py) + real(pz) + real(dx) + real(dy) + real(dz) +
           ident(attacker) + flag(ambush) + whole(grade) + whole(context) +
           whole(kind) + real(amount) + ident(target) + ident(sender))
    assert len(out) == 66
    print(out.hex())


if __name__ == "__main__":
    main(sys.argv[1:])
