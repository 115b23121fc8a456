#!/usr/bin/env python3
"""Draws the runtime's icon into the folder given, one PNG a size (SIZE.png): a rounded square
of evening blue with a message window at its foot, its text lines and the wait mark, under a
moon. Each size is drawn at that size (not scaled down), so the small ones stay sharp.
    python3 data/icon.py OUT_FOLDER 16 24 32 48 64 128 256
    python3 data/icon.py --pixels OUT.h SIZE    (the window's icon, as C++ bytes, RGBA)
Only the standard library (the demo's canvas): the same script gives the same files."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "tour", "media"))
from map_pictures import Canvas  # noqa: E402


def rounded(c, l, t, r, b, rad, colour):
    c.polygon([(l + rad, t), (r - rad, t), (r, t + rad), (r, b - rad), (r - rad, b), (l + rad, b),
               (l, b - rad), (l, t + rad)], colour)
    for cx, cy in ((l + rad, t + rad), (r - rad, t + rad), (l + rad, b - rad), (r - rad, b - rad)):
        c.ellipse(cx, cy, rad, rad, colour)
    c.polygon([(l + rad, t), (r - rad, t), (r - rad, b), (l + rad, b)], colour)
    c.polygon([(l, t + rad), (r, t + rad), (r, b - rad), (l, b - rad)], colour)


def crescent(c, moon, shade, colour):
    # The moon's disc less the shade's, each pixel by its share of 4 x 4 samples.
    (mx, my, mr), (sx, sy, sr) = moon, shade
    for y in range(int(my - mr) - 1, int(my + mr) + 2):
        for x in range(int(mx - mr) - 1, int(mx + mr) + 2):
            n = 0
            for j in range(4):
                for i in range(4):
                    px, py = x + (i + 0.5) / 4, y + (j + 0.5) / 4
                    n += (px - mx) ** 2 + (py - my) ** 2 <= mr * mr and (px - sx) ** 2 + (py - sy) ** 2 > sr * sr
            if n:
                c.put(x, y, colour, n / 16)


def icon(n):
    s = n / 256
    c = Canvas(n, n, (0, 0, 0, 0))
    # The sky, darker at the top, in bands a pixel high.
    rounded(c, 8 * s, 8 * s, 248 * s, 248 * s, 40 * s, (0x2A, 0x34, 0x6A, 255))
    for y in range(int(8 * s), int(248 * s)):
        k = (y - 8 * s) / (240 * s)
        for x in range(n):
            p = c.px[y * n + x]
            if p[3]:
                p[0] = round(0x22 + (0x8A - 0x22) * k * k)
                p[1] = round(0x2C + (0x5C - 0x2C) * k * k)
                p[2] = round(0x66 + (0x88 - 0x66) * k * k)
    crescent(c, (178 * s, 74 * s, 30 * s), (194 * s, 64 * s, 26 * s), (0xF6, 0xE8, 0xB0))
    # The message window, its lines of text and the wait mark.
    rounded(c, 28 * s, 132 * s, 228 * s, 226 * s, 14 * s, (0xFA, 0xF8, 0xF4, 255))
    for i, w in enumerate((150, 118)):
        y = (156 + i * 28) * s
        c.rect(round(48 * s), round(y), round((48 + w) * s), round(y + max(1, 12 * s)), (0x3C, 0x44, 0x70, 255))
    c.polygon([(186 * s, 190 * s), (208 * s, 190 * s), (197 * s, 206 * s)], (0xD0, 0x50, 0x60, 255))
    return c


def pixels(path, n):
    c = icon(n)
    data = bytearray()
    for p in c.px:
        data.extend(p)
    rows = [", ".join(str(b) for b in data[i:i + 24]) for i in range(0, len(data), 24)]
    with open(path, "w") as f:
        f.write("// Drawn by data/icon.py: the window's icon, %d x %d, R G B A bytes a pixel.\n" % (n, n))
        f.write("#pragma once\n#include <cstdint>\n\n")
        f.write("inline constexpr int kWindowIconSize = %d;\n" % n)
        f.write("inline constexpr uint8_t kWindowIconRgba[] = {\n    " + ",\n    ".join(rows) + "};\n")


def main():
    if sys.argv[1] == "--pixels":
        pixels(sys.argv[2], int(sys.argv[3]))
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in map(int, sys.argv[2:]):
        icon(size).write(os.path.join(out, "%d.png" % size))


if __name__ == "__main__":
    main()
