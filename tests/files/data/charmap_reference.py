"""Expected bytes of "charmap.txt", written from the format's description.

Input: a JSON file holding a list of languages in list order, each a list of
[id, text] pairs in locale-file order (an unreadable file is an empty list).
Output on stdout: the file's bytes.
"""
import json
import sys


def units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


def charmap(languages):
    seen = []
    for texts in languages:
        table = {}
        for text_id, text in texts:
            table.setdefault(text_id, text)  # the first text of an id wins
        for text in table.values():  # insertion order
            for unit in units(text):
                if unit not in seen:
                    seen.append(unit)
    out = bytearray(b"\xef\xbb\xbf")
    for unit in seen:
        out += chr(unit).encode("utf-8", "surrogatepass") + b"\r\n"
    return bytes(out)


with open(sys.argv[1], encoding="utf-8") as source:
    sys.stdout.buffer.write(charmap(json.load(source)))
