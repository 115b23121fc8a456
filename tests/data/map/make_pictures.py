#!/usr/bin/env python3
"""Writes the map screen's small test pictures (also the demo game's map page): a map, its
hit map, a marker sheet and its mask, and three portraits. Run from anywhere; writes into
the Graph folders given on the command line."""
import struct
import sys
import zlib


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


# Where the three districts lie (the actors' markers stand in them). The map screen adds the
# hit map character's colour key, 0xFFFFFF by default, to the pixel (alpha 255) as a 32-bit
# sum: the codes are read from the colour less one, so each district's colour is one past
# the value its code wants.
DISTRICTS = [(120, 150, 360, 330, (0x40, 0x00, 0x00)),   # 0x3FFFFF: red 0x3F, code 3 with divisor 16
             (440, 120, 700, 300, (0x00, 0x60, 0x00)),   # 0x005FFF: green 0x5F, code 5
             (260, 360, 620, 560, (0x00, 0x00, 0x80))]   # 0x00007F: blue 0x7F, code 7


def map_pixel(x, y):
    for (l, t, r, b, _) in DISTRICTS:
        if l <= x < r and t <= y < b:
            edge = x in (l, r - 1) or y in (t, b - 1)
            return (0x40, 0x50, 0x30, 255) if edge else (0x9C, 0xC0, 0x7A, 255)
    if (x // 40 + y // 40) % 2 == 0:
        return (0x5A, 0x8C, 0xB4, 255)
    return (0x52, 0x84, 0xAC, 255)


def hit_pixel(x, y):
    for (l, t, r, b, c) in DISTRICTS:
        if l <= x < r and t <= y < b:
            return c + (255,)
    return (0, 0, 0, 255)


MARKER_COLOURS = [(0xE0, 0x40, 0x40), (0xF0, 0x90, 0x90), (0x40, 0x80, 0xE0), (0x90, 0xC0, 0xF0),
                  (0xF0, 0xD0, 0x40)]


def marker_pixel(x, y):
    cell, cx = divmod(x, 40)
    c = MARKER_COLOURS[cell]
    if cx < 2 or cx > 37 or y < 2 or y > 37:
        return (0xFF, 0xFF, 0xFF, 255)
    return c + (255,)


def mask_pixel(x, y):
    cx = x % 40
    inside = 2 <= cx <= 37 and 2 <= y <= 37
    return (0, 0, 255 if inside else 0, 255)


def portrait(colour):
    def p(x, y):
        if x < 4 or x > 155 or y < 4 or y > 195:
            return (0xFF, 0xFF, 0xFF, 255)
        # A face: a lighter circle on the colour.
        if (x - 80) ** 2 + (y - 80) ** 2 < 45 ** 2:
            return (0xF8, 0xE0, 0xC8, 255)
        return colour + (255,)
    return p


def write(folder):
    png(f"{folder}/map.png", 800, 600, map_pixel)
    png(f"{folder}/maphit.png", 800, 600, hit_pixel)
    png(f"{folder}/mapmark.png", 200, 40, marker_pixel)
    png(f"{folder}/mapmask.png", 200, 40, mask_pixel)
    png(f"{folder}/mppos004.png", 160, 200, portrait((0xC0, 0x50, 0x60)))
    png(f"{folder}/mppos009.png", 160, 200, portrait((0x50, 0x70, 0xC0)))
    png(f"{folder}/mppos012.png", 160, 200, portrait((0x60, 0xA0, 0x50)))
    png(f"{folder}/mppos999.png", 4, 4, lambda x, y: (0, 0, 0, 0))


for folder in sys.argv[1:]:
    write(folder)
