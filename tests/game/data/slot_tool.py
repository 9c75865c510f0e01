#!/usr/bin/env python3
"""Reads and rewrites the game's slot files independently of the engine.

A slot file: u32 digest length (32), the SHA-256 of (key + data), u32 N, and N
bytes of data: "QvZP", u32 uncompressed size, u32 compressed size, a zlib
stream. The payload inside: 'GORR', u32 version 1, the "savegame" node as an
object file. All integers little-endian.

The key is made from the device identifier t with two constants:
  hash = seed; for each byte b of t: hash = (hash * 31 + b) mod 256
  key[i] = (t[i] + addend) mod 256, XORed with hash where i mod 4 == 0

  slot_tool.py verify FILE ID ADDEND SEED NAME
      checks the digest, the compressed body, the tag and version and that
      "device_name" holds the Base64 of NAME in UTF-16LE; prints "ok".
  slot_tool.py resize FILE OUT SIZE ID ADDEND SEED
      writes OUT: FILE's payload padded with zeros after the node and stored
      uncompressed (zlib level 0) so that OUT is exactly SIZE bytes.
  slot_tool.py set FILE OUT ID ADDEND SEED NAME=VALUE...
      writes OUT: FILE with every 32-bit integer parameter NAME of the node
      set to VALUE, compressed and signed again; fails when a NAME is not
      there. Makes the saves with values out of their ranges.
  slot_tool.py cloud FILE CLOUD ID ADDEND SEED
      checks that the cloud copy CLOUD is exactly the payload of the slot
      file FILE: 'GORR', u32 1 and the node, with no frame, digest or
      compression around it; prints "ok".
"""
import base64
import hashlib
import struct
import sys
import zlib


def make_key(ident, addend, seed):
    text = ident.encode()
    h = seed
    for b in text:
        h = (h * 31 + b) % 256
    key = bytearray((b + addend) % 256 for b in text)
    for i in range(0, len(key), 4):
        key[i] ^= h
    return bytes(key)


def fail(message):
    print(message)
    sys.exit(1)


def read_slot(path, key):
    raw = open(path, 'rb').read()
    digest_length, = struct.unpack('<I', raw[:4])
    digest = raw[4:36]
    n, = struct.unpack('<I', raw[36:40])
    data = raw[40:]
    if digest_length != 32:
        fail('digest length %d' % digest_length)
    if n != len(data):
        fail('length word %d, %d bytes follow' % (n, len(data)))
    if hashlib.sha256(key + data).digest() != digest:
        fail('digest does not match')
    if data[:4] != b'QvZP':
        fail('no compressed-stream header')
    size, packed = struct.unpack('<II', data[4:12])
    payload = zlib.decompress(data[12:])
    if size != len(payload) or packed != len(data) - 12:
        fail('header sizes %d/%d, actual %d/%d' % (size, packed, len(payload), len(data) - 12))
    if payload[:4] != b'GORR' or struct.unpack('<I', payload[4:8])[0] != 1:
        fail('payload header %r' % payload[:8])
    return payload


def counted(text):
    return struct.pack('<H', len(text) + 1) + text + b'\0'


def verify(path, ident, addend, seed, name):
    payload = read_slot(path, make_key(ident, addend, seed))
    at = payload.find(counted(b'device_name'))
    if at < 0:
        fail('no device_name')
    record = payload[at + len(counted(b'device_name')):]
    if record[:4] == b'NFO0':
        record = record[8:]
    size, = struct.unpack('<I', record[4:8])
    body = record[8:8 + size]
    expected = base64.b64encode(name.encode('utf-16-le'))
    if not body.endswith(counted(expected)):
        fail('device_name is not %r' % expected)
    print('ok')


def resize(path, out, size, ident, addend, seed):
    key = make_key(ident, addend, seed)
    payload = read_slot(path, key)
    want = size - 40 - 12
    for pad in range(max(0, want - len(payload) - 64), want):
        body = payload + bytes(pad)
        packed = zlib.compress(body, 0)
        if len(packed) == want:
            data = b'QvZP' + struct.pack('<II', len(body), len(packed)) + packed
            digest = hashlib.sha256(key + data).digest()
            open(out, 'wb').write(struct.pack('<I', 32) + digest + struct.pack('<I', len(data)) + data)
            print('ok')
            return
    fail('no padding gives %d bytes' % size)


def write_slot(out, payload, key):
    packed = zlib.compress(payload)
    data = b'QvZP' + struct.pack('<II', len(payload), len(packed)) + packed
    digest = hashlib.sha256(key + data).digest()
    open(out, 'wb').write(struct.pack('<I', 32) + digest + struct.pack('<I', len(data)) + data)


def set_values(path, out, ident, addend, seed, assignments):
    key = make_key(ident, addend, seed)
    payload = bytearray(read_slot(path, key))
    for assignment in assignments:
        name, value = assignment.split('=', 1)
        # A parameter: its counted name, the type 'SI32', u32 size 4, the value.
        record = counted(name.encode()) + b'SI32' + struct.pack('<I', 4)
        at = payload.find(record)
        if at < 0:
            fail('no 32-bit integer %s' % name)
        while at >= 0:
            payload[at + len(record):at + len(record) + 4] = struct.pack('<i', int(value))
            at = payload.find(record, at + 1)
    write_slot(out, bytes(payload), key)
    print('ok')


def cloud(path, cloud_path, ident, addend, seed):
    payload = read_slot(path, make_key(ident, addend, seed))
    copy = open(cloud_path, 'rb').read()
    if copy[:8] != b'GORR' + struct.pack('<I', 1):
        fail('cloud copy header %r' % copy[:8])
    if copy != payload:
        fail('cloud copy of %d bytes is not the slot payload of %d bytes' % (len(copy), len(payload)))
    print('ok')


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == 'verify':
        verify(args[0], args[1], int(args[2]), int(args[3]), args[4])
    elif command == 'resize':
        resize(args[0], args[1], int(args[2]), args[3], int(args[4]), int(args[5]))
    elif command == 'set':
        set_values(args[0], args[1], args[2], int(args[3]), int(args[4]), args[5:])
    elif command == 'cloud':
        cloud(args[0], args[1], args[2], int(args[3]), int(args[4]))
    else:
        fail('unknown command')


if __name__ == '__main__':
    main()
