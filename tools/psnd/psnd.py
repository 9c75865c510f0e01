#!/usr/bin/python3
"""psnd: writes a "PSND" sound file from a 16-bit WAV file.

    psnd.py <in.wav> <out.psn> [--pcm] [--loop] [--field NAME=VALUE]... [--pad N]

By default the samples are stored as IMA ADPCM (one continuous stream, high
nibble first, starting from predictor 0 and step index 0, as Python's
audioop.lin2adpcm writes it) and the header names no optional field: one
channel, 4 bits per sample, compressed, no loop, the sample count taken from
the data. --pcm stores 16-bit little-endian PCM instead (announcing 16 bits
per sample, and the channel count when it is 2). --loop announces the loop
flag 1. --field writes an optional field explicitly, whatever its default;
the names, in the order the header holds them, are channels, bits, field_a,
loop_start and loop_end (both written together), loop, field_b, field_c,
compressed, count, field_d, field_e, field_f. --pad adds N zero bytes to the
end of the header block (past 48 bytes the reader skips them unread).

Needs Debian's /usr/bin/python3 (3.11), whose audioop module has the ADPCM
coder; audioop left Python in 3.13.
"""

import argparse
import struct
import sys
import warnings
import wave

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

# Flag bit, struct format and default of each optional field, in header order.
FIELDS = [
    ("channels", 0, "B"),
    ("bits", 1, "B"),
    ("field_a", 2, "H"),
    ("loop_points", 3, "II"),
    ("loop", 4, "B"),
    ("field_b", 5, "B"),
    ("field_c", 6, "B"),
    ("compressed", 7, "B"),
    ("count", 8, "I"),
    ("field_d", 9, "H"),
    ("field_e", 10, "h"),
    ("field_f", 11, "b"),
]
MAX_RATE = 0xFFFF


def read_wav(path):
    with wave.open(path, "rb") as wav:
        if wav.getsampwidth() != 2:
            sys.exit(f"psnd: {path}: 16-bit samples expected")
        rate = wav.getframerate()
        if not 0 < rate <= MAX_RATE:
            sys.exit(f"psnd: {path}: rate {rate} does not fit the header")
        return wav.getnchannels(), rate, wav.readframes(wav.getnframes())


def encode_adpcm(pcm):
    # lin2adpcm drops an odd last sample: pad it to an even count.
    if len(pcm) % 4:
        pcm += b"\0\0"
    data, _state = audioop.lin2adpcm(pcm, 2, None)
    return data


def parse_fields(items):
    fields = {}
    for item in items:
        name, sep, value = item.partition("=")
        if not sep:
            sys.exit(f"psnd: --field {item}: NAME=VALUE expected")
        fields[name] = int(value, 0)
    if ("loop_start" in fields) != ("loop_end" in fields):
        sys.exit("psnd: loop_start and loop_end go together")
    if "loop_start" in fields:
        fields["loop_points"] = (fields.pop("loop_start"), fields.pop("loop_end"))
    known = {name for name, _bit, _fmt in FIELDS}
    for name in fields:
        if name not in known:
            sys.exit(f"psnd: unknown field {name}")
    return fields


def header_block(rate, fields, pad):
    flags = 0
    optional = b""
    for name, bit, fmt in FIELDS:
        if name not in fields:
            continue
        flags |= 1 << bit
        value = fields[name]
        optional += struct.pack("<" + fmt, *(value if isinstance(value, tuple) else (value,)))
    return struct.pack("<HH", flags, rate) + optional + b"\0" * pad


def main():
    parser = argparse.ArgumentParser(description="Writes a PSND sound file from a 16-bit WAV file.")
    parser.add_argument("wav")
    parser.add_argument("out")
    parser.add_argument("--pcm", action="store_true", help="store 16-bit PCM instead of IMA ADPCM")
    parser.add_argument("--loop", action="store_true", help="announce the loop flag 1")
    parser.add_argument("--field", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--pad", type=int, default=0, help="zero bytes added to the header block")
    args = parser.parse_args()

    channels, rate, pcm = read_wav(args.wav)
    fields = {}
    if args.pcm:
        data = pcm
        fields["bits"] = 16
        if channels != 1:
            fields["channels"] = channels
    else:
        if channels != 1:
            sys.exit("psnd: ADPCM sound files hold one channel")
        data = encode_adpcm(pcm)
    if args.loop:
        fields["loop"] = 1
    fields.update(parse_fields(args.field))

    header = header_block(rate, fields, args.pad)
    body = struct.pack("<H", len(header)) + header + data
    with open(args.out, "wb") as out:
        out.write(b"PSND" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
