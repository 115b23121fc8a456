#!/usr/bin/env python3
"""Writes Graph/prmmap.png, the code picture of the parameter-map test: 128 x 128, blue the
distance from the centre (falling alpha, longer moves), green the direction outward in 16
steps, red a scatter strength 0-3 from a fixed hash. Run from this folder."""
import math
import struct
import zlib

W = H = 128


def pixel(x, y):
    dx, dy = x - 63.5, y - 63.5
    d = math.hypot(dx, dy)
    k = min(7, int(d * 8 / 72))
    j = int(round((math.atan2(dy, dx) % (2 * math.pi)) / (2 * math.pi) * 15)) % 16
    i = ((x * 73856093) ^ (y * 19349663)) >> 5 & 3
    return bytes((i << 6 | 0x20, j << 4 | 0x08, k << 5 | 0x10, 255))


rows = bytearray()
for y in range(H):
    rows.append(0)
    for x in range(W):
        rows.extend(pixel(x, y))


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


with open("Graph/prmmap.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
    f.write(chunk(b"IEND", b""))
