#!/usr/bin/python3
"""Writes the code points of the four glyph-font faces, one file per face.

    coverage.py OUTDIR [--texts FILE...]     write OUTDIR/<FACE>.txt
    coverage.py --check OUTDIR               re-derive every face's coverage
                                             with unicodedata and compare

The Latin faces cover fixed ranges. The fallback face covers Cyrillic,
a few marks, kana, a selection of ideographs and Hangul syllables and some
full-width forms. The ideographs and syllables are the characters of the
game's translated texts (--texts), filled up with the most common ones, in
the order of the GB2312 level-1 and KS X 1001 character sets, to the counts
the face's index table is built for. U+4E00 and U+AC00 always open their
blocks, since the index table starts each block with them.

Run by Debian's /usr/bin/python3; only the standard library is used.
"""

import re
import sys
import unicodedata

IDEOGRAPH_COUNT = 1838
HANGUL_COUNT = 772
IDEOGRAPHS = (0x4E00, 0x9F7F)
HANGUL = (0xAC00, 0xD799)


def span(first, last, skip=()):
    return [c for c in range(first, last + 1) if c not in skip]


def latin_faces():
    aldrich = span(32, 126) + span(160, 172) + span(174, 255) + span(0x2460, 0x2463)
    debug = span(32, 126) + span(160, 255)
    return {"ALDRICH_SMALL_40": aldrich, "ALDRICH_48_93": aldrich, "DEBUG_FONT_34": debug}


HIRAGANA_SKIP = (0x3043, 0x3045, 0x3047, 0x3049, 0x3062, 0x3074, 0x3077, 0x307A, 0x308E, 0x3090, 0x3091)
KATAKANA_SKIP = (0x30A5, 0x30C2, 0x30C5, 0x30E8, 0x30EE, 0x30F0, 0x30F1, 0x30F2, 0x30F5,
                 0x30F7, 0x30F8, 0x30F9, 0x30FA)
FULLWIDTH = [0xFF01, 0xFF05, 0xFF06, 0xFF08, 0xFF09, 0xFF0C, 0xFF13, 0xFF1A, 0xFF1B, 0xFF1F]


def charset_order(codec, rows):
    """Characters of a two-byte EUC character set in code order."""
    out = []
    for row in rows:
        for cell in range(0xA1, 0xFF):
            try:
                out.append(ord(bytes([row, cell]).decode(codec)))
            except UnicodeDecodeError:
                pass
    return out


def select(first_ones, text_chars, fill, block, count):
    chosen = []
    seen = set()
    for c in list(first_ones) + sorted(text_chars) + fill:
        if block[0] <= c <= block[1] and c not in seen:
            seen.add(c)
            chosen.append(c)
        if len(chosen) == count:
            break
    if len(chosen) != count:
        sys.exit("coverage: only %d characters for a block of %d" % (len(chosen), count))
    return sorted(chosen)


def text_characters(paths):
    chars = set()
    for path in paths:
        raw = open(path, "rb").read()
        for encoding in ("utf-8-sig", "utf-16"):
            try:
                chars.update(ord(ch) for ch in raw.decode(encoding))
                break
            except UnicodeDecodeError:
                continue
    return chars


def fallback_face(text_chars):
    gb2312_level1 = charset_order("gb2312", range(0xB0, 0xD8))
    ksx1001_hangul = charset_order("euc_kr", range(0xB0, 0xC9))
    return ([0x0301] + span(0x0410, 0x044F, skip=(0x042A,)) + [0x2014, 0x201C, 0x201D, 0x2116] +
            span(0x2460, 0x2463) + [0x3001, 0x3002, 0x3005, 0x300C, 0x300D] +
            span(0x3042, 0x3093, HIRAGANA_SKIP) + span(0x30A1, 0x30FC, KATAKANA_SKIP) +
            select([0x4E00], text_chars, gb2312_level1, IDEOGRAPHS, IDEOGRAPH_COUNT) +
            select([0xAC00], text_chars, ksx1001_hangul, HANGUL, HANGUL_COUNT) + FULLWIDTH)


def read_face(outdir, face):
    with open("%s/%s.txt" % (outdir, face)) as f:
        return [int(line, 16) for line in f if line.strip()]


def check(outdir):
    """Re-derives each face's coverage from character properties rather than
    from the ranges above, so a slip in either shows as a difference."""
    def name(c):
        return unicodedata.name(chr(c), "")

    latin1 = [c for c in range(32, 256) if unicodedata.category(chr(c)) not in ("Cc",)]
    want = {
        "DEBUG_FONT_34": latin1,
        "ALDRICH_SMALL_40": [c for c in latin1 if unicodedata.category(chr(c)) != "Cf"] +
                            [c for c in range(0x2460, 0x2464) if name(c).startswith("CIRCLED DIGIT")],
    }
    want["ALDRICH_48_93"] = want["ALDRICH_SMALL_40"]
    russian = [c for c in range(0x0400, 0x0500)
               if name(c).startswith("CYRILLIC") and ("LETTER" in name(c)) and
               c != 0x042A and 0x0410 <= ord(chr(c).upper()) <= 0x042F]
    # Small vowels and the small wa never open a syllable of their own.
    small_kana = lambda c: re.search(r"SMALL (A|I|U|E|O|WA)$", name(c)) is not None
    hiragana = [c for c in range(0x3040, 0x30A0) if name(c).startswith("HIRAGANA LETTER") and
                not small_kana(c) and c <= 0x3093 and c not in HIRAGANA_SKIP]
    katakana = [c for c in range(0x30A0, 0x3100) if (name(c).startswith("KATAKANA LETTER") or
                unicodedata.category(chr(c)) in ("Po", "Lm")) and c <= 0x30FC and c >= 0x30A1 and
                c not in KATAKANA_SKIP]
    face = read_face(outdir, "ARIAL_RUSSIA_47")
    ideographs = [c for c in face if name(c).startswith("CJK UNIFIED IDEOGRAPH")]
    hangul = [c for c in face if name(c).startswith("HANGUL SYLLABLE")]
    want["ARIAL_RUSSIA_47"] = sorted(
        [c for c in [0x0301] if unicodedata.combining(chr(c))] + russian +
        [0x2014, 0x201C, 0x201D, 0x2116] + [c for c in range(0x2460, 0x2464)] +
        [c for c in (0x3001, 0x3002, 0x3005, 0x300C, 0x300D) if unicodedata.east_asian_width(chr(c)) == "W"] +
        hiragana + katakana + ideographs + hangul +
        [c for c in FULLWIDTH if unicodedata.east_asian_width(chr(c)) == "F"])
    bad = 0
    counts = {"ARIAL_RUSSIA_47": (2847, len(ideographs) == IDEOGRAPH_COUNT and len(hangul) == HANGUL_COUNT),
              "ALDRICH_SMALL_40": (194, True), "ALDRICH_48_93": (194, True), "DEBUG_FONT_34": (191, True)}
    for face_name, codes in want.items():
        have = read_face(outdir, face_name)
        size, blocks_ok = counts[face_name]
        if have != codes or len(have) != size or not blocks_ok or have != sorted(set(have)):
            print("coverage of %s differs: %d code points, %d expected" % (face_name, len(have), size))
            bad += 1
    if face[227] != 0x4E00 or face[2065] != 0xAC00 or face[2846] != 0xFF1F:
        print("coverage of ARIAL_RUSSIA_47: the blocks do not start where the index table has them")
        bad += 1
    return bad


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        return 1 if check(argv[1]) else 0
    if not argv or argv[0].startswith("-"):
        sys.exit(__doc__)
    outdir = argv[0]
    texts = argv[2:] if len(argv) > 1 and argv[1] == "--texts" else []
    faces = latin_faces()
    faces["ARIAL_RUSSIA_47"] = fallback_face(text_characters(texts))
    for face, codes in faces.items():
        with open("%s/%s.txt" % (outdir, face), "w") as f:
            f.writelines("%04X\n" % c for c in codes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
