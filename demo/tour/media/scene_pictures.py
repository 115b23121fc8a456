#!/usr/bin/env python3
"""Writes two of the demo's scene pictures into the Graph folder given: the room of the second
branch (demo_room.png: a wall with a window onto the evening hills, a bookshelf, a lamp, a
wooden floor) and the ending's sparkle (demo_spark.png: a soft glow, its colours already
weighted by its alpha, as an additive particle wants them, and large enough that the near
sparkles are not blocky). The pictures are checked in; run it again after a change:
    python3 demo/tour/media/scene_pictures.py demo/tour/game/Graph
Only the standard library: the same script gives the same files."""
import math
import sys

from map_pictures import Canvas


def gradient(c, l, t, r, b, top, bottom):
    for y in range(t, b):
        k = (y - t) / max(1, b - t - 1)
        c.rect(l, y, r, y + 1, tuple(round(top[i] * (1 - k) + bottom[i] * k) for i in range(3)))


def room():
    c = Canvas(800, 600, (0, 0, 0))
    gradient(c, 0, 0, 800, 430, (0xC8, 0xB0, 0x90), (0xE0, 0xCC, 0xA8))
    # The floor: boards in two shades, a skirting board above them.
    for i, y in enumerate(range(430, 600, 24)):
        c.rect(0, y, 800, y + 24, (0x8C, 0x60, 0x3C) if i % 2 else (0x98, 0x6C, 0x44))
        c.rect(0, y, 800, y + 1, (0x6C, 0x48, 0x2C))
    c.rect(0, 420, 800, 432, (0x70, 0x50, 0x38))
    # The lamp's warm light on the wall.
    for rr in range(120, 0, -6):
        c.ellipse(470, 170, rr, rr, (0xFF, 0xE8, 0xB0), 0.05)
    # The window: the evening outside, its frame and curtains.
    l, t, r, b = 90, 70, 390, 330
    gradient(c, l, t, r, b, (0x28, 0x30, 0x60), (0xD0, 0x90, 0x68))
    c.ellipse(310, 130, 26, 26, (0xFF, 0xF4, 0xC0))
    # The hills, inside the window only.
    for (cx, cy, rx, ry, colour) in ((180, b + 150, 200, 190, (0x30, 0x58, 0x38)),
                                     (360, b + 170, 200, 200, (0x3C, 0x68, 0x40))):
        for y in range(t, b):
            for x in range(l, r):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    c.put(x, y, colour)
    c.rect(l - 10, t - 10, r + 10, t, (0xF4, 0xEE, 0xE0))
    c.rect(l - 10, b, r + 10, b + 14, (0xF4, 0xEE, 0xE0))
    c.rect(l - 10, t, l, b, (0xF4, 0xEE, 0xE0))
    c.rect(r, t, r + 10, b, (0xF4, 0xEE, 0xE0))
    c.rect((l + r) // 2 - 4, t, (l + r) // 2 + 4, b, (0xF4, 0xEE, 0xE0))
    c.rect(l, (t + b) // 2 - 4, r, (t + b) // 2 + 4, (0xF4, 0xEE, 0xE0))
    for x0, x1 in ((40, 100), (380, 440)):
        c.rect(x0, 50, x1, 360, (0xA0, 0x48, 0x48))
        for x in range(x0 + 10, x1, 16):
            c.rect(x, 50, x + 4, 360, (0x88, 0x3C, 0x3C))
    c.rect(30, 42, 450, 52, (0x60, 0x44, 0x30))
    # The bookshelf on the right, its books in many colours.
    l, t, r, b = 530, 90, 760, 430
    c.rect(l, t, r, b, (0x6C, 0x48, 0x2C))
    colours = [(0xB0, 0x40, 0x38), (0x38, 0x60, 0xA0), (0xD8, 0xB0, 0x40), (0x48, 0x88, 0x50),
               (0x80, 0x50, 0x90), (0xE0, 0xD8, 0xC8), (0x30, 0x30, 0x38)]
    for row, y in enumerate(range(t + 12, b - 20, 80)):
        c.rect(l + 10, y, r - 10, y + 70, (0x4C, 0x30, 0x1C))
        x, k = l + 12, row * 3
        while x < r - 24:
            w = 12 + (k * 7) % 10
            h = 52 + (k * 11) % 16
            c.rect(x, y + 70 - h, x + w, y + 70, colours[k % len(colours)])
            c.rect(x + 2, y + 80 - h, x + w - 2, y + 83 - h, (0xF0, 0xE0, 0xB0))
            x += w + 2
            k += 1
        c.rect(l, y + 70, r, y + 80, (0x80, 0x58, 0x38))
    # The floor lamp.
    c.rect(466, 200, 474, 425, (0x40, 0x38, 0x30))
    c.ellipse(470, 426, 30, 6, (0x40, 0x38, 0x30))
    c.polygon([(436, 200), (446, 140), (494, 140), (504, 200)], (0xF4, 0xE0, 0xA8))
    return c


def spark():
    # A gaussian glow falling to nothing at the edge, dim enough that overlapping sparkles
    # add up to light, not to a white sky.
    n, sigma = 128, 22.0
    floor = math.exp(-(n / 2) ** 2 / (2 * sigma * sigma))
    c = Canvas(n, n, (0, 0, 0, 0))
    peak = (0xB4, 0xA8, 0x78)
    for y in range(n):
        for x in range(n):
            d2 = (x + 0.5 - n / 2) ** 2 + (y + 0.5 - n / 2) ** 2
            g = max(0.0, (math.exp(-d2 / (2 * sigma * sigma)) - floor) / (1 - floor))
            c.px[y * n + x] = [round(v * g) for v in peak] + [round(255 * g)]
    return c


if __name__ == "__main__":
    for f in sys.argv[1:]:
        room().write(f"{f}/demo_room.png")
        spark().write(f"{f}/demo_spark.png")
