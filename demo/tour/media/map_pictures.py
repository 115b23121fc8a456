#!/usr/bin/env python3
"""Writes the demo's map pictures into the Graph folder given: a small town seen from above
(map.png: a park with a pond, the station on the railway, a flower garden, houses along the
roads), its hit map (maphit.png), the map pins (mapmark.png) with their mask (mapmask.png)
and the portraits of the three met there (mppos004.png Aki, mppos009.png Mio, mppos012.png
Rin). The pictures are checked in; run it again after a change:
    python3 demo/tour/media/map_pictures.py demo/tour/game/Graph
Only the standard library: the same script gives the same files."""
import math
import struct
import sys
import zlib


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            for i in range(len(c)):
                p[i] = round(p[i] * (1 - a) + c[i] * a)

    def rect(self, l, t, r, b, c):
        for y in range(max(t, 0), min(b, self.h)):
            for x in range(max(l, 0), min(r, self.w)):
                self.px[y * self.w + x][:len(c)] = list(c)

    def ellipse(self, cx, cy, rx, ry, c, alpha=1.0):
        # Edge pixels covered in part get their share (4 x 4 samples).
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                n = 0
                for sy in range(4):
                    for sx in range(4):
                        dx = (x + (sx + 0.5) / 4 - cx) / rx
                        dy = (y + (sy + 0.5) / 4 - cy) / ry
                        n += dx * dx + dy * dy <= 1
                if n:
                    self.put(x, y, c, alpha * n / 16)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(int(min(p[0] for p in pts)), int(max(p[0] for p in pts)) + 1):
                n = 0
                for sy in range(4):
                    for sx in range(4):
                        n += inside(pts, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                if n:
                    self.put(x, y, c, n / 16)

    def write(self, path):
        alpha = len(self.px[0]) == 4
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                rows.extend(p if alpha else p + [255])

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
            f.write(chunk(b"IEND", b""))


def inside(pts, x, y):
    n, j = False, len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            n = not n
        j = i
    return n


GRASS = (0xB4, 0xCC, 0x8C)
ROAD = (0xE6, 0xDC, 0xC4)
ROAD_EDGE = (0xA8, 0x98, 0x80)
WATER = (0x6C, 0xA8, 0xD8)
PARK = (0x88, 0xB8, 0x6C)
TREE = (0x4C, 0x88, 0x48)
TREE_LIGHT = (0x64, 0xA0, 0x58)

# The three places (left, top, right, bottom): where their districts lie on the hit map. The
# map screen adds the hit map character's colour key (0xFFFFFF) to each pixel, so a district's
# colour is one past the code it stands for: red 0x40 is Aki's code 3 (divisor 16), green
# 0x60 Mio's code 5, blue 0x80 Rin's code 7.
PARK_AREA = (40, 100, 340, 290)      # Rin
STATION_AREA = (460, 90, 760, 250)   # Mio
GARDEN_AREA = (440, 350, 770, 570)   # Aki


def town():
    c = Canvas(800, 600, GRASS)
    # The railway along the top, the station's platform beside it.
    c.rect(0, 54, 800, 70, (0x90, 0x88, 0x80))
    for x in range(0, 800, 12):
        c.rect(x, 56, x + 6, 68, (0x70, 0x58, 0x40))
    c.rect(0, 58, 800, 60, (0x50, 0x50, 0x58))
    c.rect(0, 64, 800, 66, (0x50, 0x50, 0x58))
    # Roads: one across the town, one down its middle, one to the station.
    c.rect(0, 300, 800, 336, ROAD_EDGE)
    c.rect(0, 303, 800, 333, ROAD)
    c.rect(372, 70, 408, 600, ROAD_EDGE)
    c.rect(375, 70, 405, 600, ROAD)
    for x in range(10, 800, 40):
        if not 360 < x < 420:
            c.rect(x, 317, x + 20, 319, (0xFF, 0xFF, 0xF4))
    for y in range(80, 600, 40):
        if not 290 < y < 340:
            c.rect(389, y, 391, y + 20, (0xFF, 0xFF, 0xF4))
    # The park: lawn, a path, the pond and trees.
    l, t, r, b = PARK_AREA
    c.rect(l, t, r, b, (0x70, 0x98, 0x58))
    c.rect(l + 3, t + 3, r - 3, b - 3, PARK)
    c.rect(l + 3, 240, r - 3, 252, ROAD)
    c.ellipse(150, 180, 66, 40, (0x4C, 0x88, 0xB8))
    c.ellipse(150, 180, 62, 36, WATER)
    c.ellipse(134, 170, 20, 8, (0x9C, 0xC8, 0xEC))
    for (x, y) in [(60, 120), (88, 126), (250, 122), (284, 130), (314, 160), (300, 210),
                   (248, 200), (60, 272), (120, 274), (196, 272), (312, 272), (66, 222)]:
        c.ellipse(x + 2, y + 3, 15, 15, (0x58, 0x74, 0x48))
        c.ellipse(x, y, 15, 15, TREE)
        c.ellipse(x - 4, y - 4, 7, 7, TREE_LIGHT)
    # The station: the building under a red roof, its platform on the railway.
    c.rect(470, 70, 750, 84, (0xC8, 0xC0, 0xB4))
    c.rect(520, 96, 700, 170, (0x70, 0x60, 0x58))
    c.rect(524, 100, 696, 166, (0xE8, 0xD8, 0xC0))
    c.polygon([(510, 104), (610, 84), (710, 104)], (0xB0, 0x48, 0x3C))
    c.rect(510, 100, 710, 108, (0xB0, 0x48, 0x3C))
    for x in range(540, 690, 30):
        c.rect(x, 122, x + 16, 140, (0x6C, 0x98, 0xC0))
    c.rect(598, 146, 622, 170, (0x70, 0x50, 0x38))
    c.rect(560, 170, 660, 180, ROAD)
    c.rect(600, 180, 620, 300, ROAD)
    # The garden: a hedge round flower beds in rows of colours, a path through them.
    l, t, r, b = GARDEN_AREA
    c.rect(l, t, r, b, (0x4C, 0x80, 0x44))
    c.rect(l + 6, t + 6, r - 6, b - 6, (0xA0, 0xC4, 0x7C))
    c.rect(l + 6, 456, r - 6, 468, ROAD)
    c.rect(596, t + 6, 608, b - 6, ROAD)
    colours = [(0xE8, 0x58, 0x70), (0xF4, 0xC8, 0x40), (0xB0, 0x70, 0xD8), (0xF8, 0xF0, 0xF0)]
    for i, (bl, bt, br, bb) in enumerate([(460, 370, 586, 444), (618, 370, 750, 444),
                                          (460, 480, 586, 552), (618, 480, 750, 552)]):
        c.rect(bl, bt, br, bb, (0x7C, 0x5C, 0x40))
        for y in range(bt + 6, bb - 2, 12):
            for x in range(bl + 6 + (y // 12 % 2) * 6, br - 4, 12):
                c.ellipse(x, y, 4, 4, colours[(i + (y - bt) // 12) % 4])
                c.ellipse(x, y, 1.5, 1.5, (0xFF, 0xF0, 0xA0))
    # Houses along the roads: walls and roofs.
    for (x, y, roof) in [(40, 360, (0xA8, 0x50, 0x40)), (130, 360, (0x50, 0x68, 0xA0)),
                         (220, 360, (0x88, 0x60, 0x40)), (40, 460, (0x50, 0x68, 0xA0)),
                         (130, 460, (0x88, 0x60, 0x40)), (220, 460, (0xA8, 0x50, 0x40)),
                         (300, 400, (0x70, 0x78, 0x50)), (300, 500, (0xA8, 0x50, 0x40)),
                         (420, 120, (0x88, 0x60, 0x40)), (420, 200, (0x50, 0x68, 0xA0))]:
        w = 60 if x != 420 else 30
        c.rect(x + 4, y + 4, x + w + 4, y + 64, (0x8C, 0xA0, 0x70))
        c.rect(x, y, x + w, y + 60, (0xF0, 0xE8, 0xDC))
        c.polygon([(x - 4, y + 22), (x + w / 2, y - 8), (x + w + 4, y + 22)], roof)
        c.rect(x + w // 2 - 6, y + 40, x + w // 2 + 6, y + 60, (0x70, 0x50, 0x38))
    return c


def hit_map():
    c = Canvas(800, 600, (0, 0, 0))
    for (l, t, r, b), colour in [(PARK_AREA, (0x00, 0x00, 0x80)), (STATION_AREA, (0x00, 0x60, 0x00)),
                                 (GARDEN_AREA, (0x40, 0x00, 0x00))]:
        c.rect(l, t, r, b, colour)
    return c


# Pins, 40 x 40 cells, the point at the bottom middle (the cell's hot spot): the park's, lit,
# the station's, lit, the pointed one, the garden's, lit; each in the colour of the portrait
# of the one met there.
AKI, MIO, RIN = (0xC8, 0x48, 0x60), (0x48, 0x68, 0xC8), (0x48, 0x98, 0x48)


def lighter(c):
    return tuple(min(255, v + (255 - v) // 2) for v in c)


PIN_COLOURS = [RIN, lighter(RIN), MIO, lighter(MIO), (0xF0, 0xB8, 0x20), AKI, lighter(AKI)]


def pin_shape(c, x0, colour, ring):
    c.polygon([(x0 + 9, 20), (x0 + 20, 39), (x0 + 31, 20)], ring)
    c.ellipse(x0 + 20, 15, 13, 13, ring)
    c.polygon([(x0 + 12, 20), (x0 + 20, 35), (x0 + 28, 20)], colour)
    c.ellipse(x0 + 20, 15, 10.5, 10.5, colour)
    if colour != ring:
        c.ellipse(x0 + 20, 14, 4, 4, (0xFF, 0xFF, 0xFF))


def pins():
    c = Canvas(280, 40, (0xFF, 0xFF, 0xFF))
    for i, colour in enumerate(PIN_COLOURS):
        pin_shape(c, 40 * i, colour, (0xFF, 0xFF, 0xFF))
    return c


def pin_mask():
    # The mask's blue is the pins' opacity.
    c = Canvas(280, 40, (0, 0, 0))
    for i in range(7):
        pin_shape(c, 40 * i, (0, 0, 0xFF), (0, 0, 0xFF))
    return c


def portrait(clothes, hair, long_hair):
    back = lighter(lighter(clothes))
    c = Canvas(160, 200, (0xFF, 0xFF, 0xFF))
    c.rect(4, 4, 156, 196, back)
    skin, dark = (0xF4, 0xCC, 0xA4), (0x30, 0x20, 0x18)
    if long_hair:
        c.rect(34, 70, 126, 160, hair)
    c.ellipse(80, 204, 64, 50, clothes)
    c.rect(70, 130, 90, 160, (0xE4, 0xB8, 0x90))
    c.ellipse(80, 92, 44, 48, skin)
    c.ellipse(80, 64, 47, 30, hair)
    c.ellipse(80, 86, 38, 12, skin)
    c.ellipse(62, 102, 5, 6, dark)
    c.ellipse(98, 102, 5, 6, dark)
    c.ellipse(52, 116, 7, 4, (0xF0, 0xA0, 0x98))
    c.ellipse(108, 116, 7, 4, (0xF0, 0xA0, 0x98))
    for a in range(20, 161, 4):
        r = math.radians(a)
        c.ellipse(80 + 14 * math.cos(r), 114 + 8 * math.sin(r), 2, 2, (0xA0, 0x40, 0x38))
    c.rect(4, 196, 156, 200, (0xFF, 0xFF, 0xFF))
    return c


def write(folder):
    town().write(f"{folder}/map.png")
    hit_map().write(f"{folder}/maphit.png")
    pins().write(f"{folder}/mapmark.png")
    pin_mask().write(f"{folder}/mapmask.png")
    portrait(AKI, (0x5A, 0x34, 0x20), False).write(f"{folder}/mppos004.png")
    portrait(MIO, (0x28, 0x24, 0x30), True).write(f"{folder}/mppos009.png")
    portrait(RIN, (0xB0, 0x60, 0x28), True).write(f"{folder}/mppos012.png")


if __name__ == "__main__":
    for f in sys.argv[1:]:
        write(f)
