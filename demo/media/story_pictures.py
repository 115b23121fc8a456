#!/usr/bin/env python3
"""Writes the story's pictures into the Graph folder given: the backgrounds of its scenes
(bg_station.png the country station at dusk, bg_river.png the river path in the evening,
bg_shrine.png the shrine's festival at night, bg_hill.png the hill above the town,
bg_lanterns.png the river at night with its floating lanterns, bg_street.png the old shopping
street and bg_bridge.png the bridge that night; end_river.png, end_hill.png and end_bridge.png
the three endings' pictures), the standing pictures of Aki and Ren (aki.png, ren.png: three
expressions side by side, calm, smiling and surprised, 220 x 530 each), their faces for the
message window (face01.png Aki, face02.png Ren: the same three expressions, 64 x 64 cells),
the buttons of the story's row (ui_buttons.png: seven plain buttons above, the same lit below,
84 x 30 each; the script prints their words), and the town map with its pins and portraits
(story_map.py).
All of it is vector art drawn through cairo (Debian's python3-cairo): the people
(story_people.py), the night's places and the endings (story_places.py), the map, the buttons,
and the places painted here through the same calls (story_canvas.py). The pictures are checked
in; run it again after a change:
    python3 demo/media/story_pictures.py demo/game/Graph
The standard library and cairo only: the same script gives the same files."""
import math
import os
import sys

import cairo

import story_map
from story_canvas import VectorCanvas
import story_people
import story_places


def mix(a, b, k):
    return tuple(round(a[i] * (1 - k) + b[i] * k) for i in range(len(a)))


def vgradient(c, l, t, r, b, top, bottom):
    for y in range(t, b):
        k = (y - t) / max(1, b - t - 1)
        c.rect(l, y, r, y + 1, mix(top, bottom, k))


def glow(c, cx, cy, r, colour, strength=0.5, steps=8):
    # A soft halo: rings of falling weight, then the bright core.
    for i in range(steps, 0, -1):
        rr = r * i / steps
        c.ellipse(cx, cy, rr, rr, colour, strength / steps)


class Rand:
    """A small fixed generator, so that the stars and leaves fall the same every run."""

    def __init__(self, seed):
        self.s = seed

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.s >> 8) % n


def hills(c, pts, colour):
    c.polygon(pts, colour)


def station():
    c = VectorCanvas(800, 600, (0, 0, 0))
    vgradient(c, 0, 0, 800, 420, (0x34, 0x3C, 0x6C), (0xF2, 0xA8, 0x70))
    c.ellipse(560, 330, 46, 46, (0xFF, 0xE2, 0xA0))
    glow(c, 560, 330, 150, (0xFF, 0xC8, 0x80), 0.35)
    hills(c, [(0, 420), (0, 330), (120, 290), (260, 320), (380, 270), (520, 310), (680, 260), (800, 300), (800, 420)],
          (0x5A, 0x48, 0x6C))
    hills(c, [(0, 420), (0, 370), (200, 350), (420, 380), (620, 345), (800, 370), (800, 420)], (0x44, 0x52, 0x5C))
    # The platform, its yellow edge and the rails in front.
    vgradient(c, 0, 420, 800, 520, (0x9C, 0x96, 0x90), (0x84, 0x7E, 0x78))
    c.rect(0, 512, 800, 520, (0xE8, 0xC8, 0x40))
    c.rect(0, 520, 800, 600, (0x4A, 0x3C, 0x34))
    for y in (548, 580):
        c.rect(0, y, 800, y + 5, (0xB8, 0xB8, 0xC0))
    for x in range(0, 800, 40):
        c.rect(x, 540, x + 22, 600, (0x5E, 0x4A, 0x3A))
    for y in (548, 580):
        c.rect(0, y, 800, y + 5, (0xB8, 0xB8, 0xC0))
    # The roof over the left of the platform on its posts, and a bench beneath.
    c.polygon([(0, 150), (430, 190), (430, 215), (0, 185)], (0x6C, 0x3C, 0x34))
    c.rect(0, 185, 430, 195, (0x3C, 0x28, 0x24))
    for x in (40, 200, 360):
        c.rect(x, 195, x + 12, 470, (0x5A, 0x46, 0x3C))
    c.rect(90, 410, 300, 424, (0x8C, 0x5C, 0x3C))
    c.rect(90, 380, 300, 392, (0x8C, 0x5C, 0x3C))
    for x in (100, 280):
        c.rect(x, 392, x + 8, 450, (0x4C, 0x3C, 0x34))
    # The station's name board, and a lamp already lit.
    c.rect(470, 250, 650, 300, (0x3C, 0x30, 0x2C))
    c.rect(474, 254, 646, 296, (0xF4, 0xF0, 0xE6))
    # Its name is printed on by the story (scene.gks), in the story's own type.
    c.rect(490, 293, 630, 295, (0x30, 0x40, 0x5A))
    for x in (500, 614):
        c.rect(x, 300, x + 6, 470, (0x3C, 0x30, 0x2C))
    c.rect(716, 210, 724, 470, (0x3C, 0x34, 0x34))
    c.ellipse(720, 206, 14, 12, (0xFF, 0xF0, 0xC0))
    glow(c, 720, 206, 70, (0xFF, 0xE0, 0x90), 0.4)
    return c


def river(night=False):
    c = VectorCanvas(800, 600, (0, 0, 0))
    if night:
        vgradient(c, 0, 0, 800, 330, (0x08, 0x0C, 0x24), (0x24, 0x26, 0x4C))
    else:
        vgradient(c, 0, 0, 800, 330, (0x2C, 0x3C, 0x70), (0xEC, 0x9C, 0x7C))
    rnd = Rand(7)
    if night:
        for _ in range(140):
            x, y = rnd.next(800), rnd.next(300)
            c.put(x, y, (0xFF, 0xFF, 0xF0), 0.4 + rnd.next(60) / 100)
    # The far bank: a line of trees and roofs.
    for i in range(14):
        x = i * 62 + rnd.next(30)
        c.ellipse(x, 320, 48, 34 + rnd.next(16), (0x1C, 0x2C, 0x2C) if night else (0x3C, 0x54, 0x44))
    c.rect(0, 320, 800, 336, (0x18, 0x24, 0x24) if night else (0x34, 0x4C, 0x3C))
    # The water, with the sky's light lying on it in streaks.
    vgradient(c, 0, 336, 800, 470, (0x20, 0x2C, 0x50) if night else (0x6C, 0x7C, 0xA8),
              (0x10, 0x18, 0x34) if night else (0x3C, 0x5C, 0x84))
    for i in range(40):
        y = 340 + rnd.next(126)
        x = rnd.next(760)
        w = 20 + rnd.next(70)
        c.rect(x, y, x + w, y + 2, (0x50, 0x60, 0x90) if night else (0xE8, 0xB8, 0xA0))
    # The near bank: grass, the path along it and a willow.
    vgradient(c, 0, 470, 800, 600, (0x1C, 0x34, 0x24) if night else (0x5C, 0x8C, 0x4C),
              (0x10, 0x24, 0x18) if night else (0x44, 0x70, 0x3C))
    c.polygon([(0, 560), (300, 500), (800, 520), (800, 560), (320, 540), (0, 600)],
              (0x3C, 0x38, 0x30) if night else (0xCC, 0xB4, 0x8C))
    trunk = (0x2A, 0x20, 0x1C) if night else (0x5C, 0x44, 0x34)
    c.polygon([(660, 600), (676, 330), (700, 300), (708, 330), (700, 600)], trunk)
    leaf = (0x20, 0x40, 0x2C) if night else (0x6C, 0x9C, 0x54)
    c.ellipse(690, 250, 120, 90, leaf)
    for i in range(26):
        x = 580 + i * 9
        top = 250 + rnd.next(40)
        c.rect(x, top, x + 3, top + 120 + rnd.next(110), leaf)
    for i in range(30):
        x = rnd.next(400)
        c.rect(x, 470 - rnd.next(40), x + 2, 480, (0x2C, 0x44, 0x2C) if night else (0x6C, 0x84, 0x3C))
    if night:
        # The lanterns on the water, each with its light and its reflection.
        for i in range(22):
            x = 20 + rnd.next(760)
            y = 360 + rnd.next(100)
            s = 0.6 + (y - 360) / 150
            glow(c, x, y, 40 * s, (0xFF, 0xB0, 0x50), 0.5)
            c.rect(int(x - 7 * s), int(y + 8 * s), int(x + 7 * s), int(y + 14 * s), (0xC8, 0x80, 0x40))
            c.rect(int(x - 6 * s), int(y - 8 * s), int(x + 6 * s), int(y + 8 * s), (0xFF, 0xD8, 0x90))
        glow(c, 130, 90, 60, (0xE8, 0xEC, 0xFF), 0.4)
        c.ellipse(130, 90, 22, 22, (0xF4, 0xF4, 0xE8))
    return c


def hill():
    c = VectorCanvas(800, 600, (0, 0, 0))
    vgradient(c, 0, 0, 800, 420, (0x06, 0x0A, 0x20), (0x22, 0x2C, 0x58))
    rnd = Rand(23)
    for _ in range(220):
        x, y = rnd.next(800), rnd.next(380)
        c.put(x, y, (0xFF, 0xFF, 0xF0), 0.3 + rnd.next(70) / 100)
    glow(c, 640, 110, 90, (0xE0, 0xE8, 0xFF), 0.4)
    # The same full moon as over the river that night.
    c.ellipse(640, 110, 30, 30, (0xF8, 0xF4, 0xE0))
    # The town far below: rows of small lights, and the river's lanterns as a warm line.
    vgradient(c, 0, 380, 800, 470, (0x14, 0x18, 0x2C), (0x0C, 0x10, 0x1C))
    for _ in range(160):
        x, y = rnd.next(800), 392 + rnd.next(70)
        c.rect(x, y, x + 2, y + 2, (0xFF, 0xD8, 0x90) if rnd.next(3) else (0xC8, 0xE0, 0xFF))
    for i in range(40):
        x = i * 20 + rnd.next(10)
        glow(c, x, 440 + round(6 * math.sin(i / 4)), 8, (0xFF, 0xA0, 0x40), 0.6, 4)
    # The hilltop: grass, the old beacon's stone base and its fire.
    c.ellipse(400, 700, 620, 240, (0x14, 0x24, 0x18))
    c.rect(120, 420, 200, 520, (0x6C, 0x68, 0x64))
    c.rect(110, 410, 210, 426, (0x84, 0x80, 0x7C))
    glow(c, 160, 390, 80, (0xFF, 0x90, 0x30), 0.55)
    c.polygon([(136, 410), (160, 350), (184, 410)], (0xFF, 0xB0, 0x40))
    c.polygon([(148, 410), (160, 372), (172, 410)], (0xFF, 0xF0, 0xB0))
    return c


def rounded(ctx, l, t, r, b, radius):
    ctx.new_sub_path()
    ctx.arc(r - radius, t + radius, radius, -math.pi / 2, 0)
    ctx.arc(r - radius, b - radius, radius, 0, math.pi / 2)
    ctx.arc(l + radius, b - radius, radius, math.pi / 2, math.pi)
    ctx.arc(l + radius, t + radius, radius, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def buttons():
    # Rounded buttons with a soft top light: plain (top row) and lit (bottom row), each in its
    # 84 x 30 cell on a transparent ground.
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 588, 60)
    ctx = cairo.Context(surface)
    for row, (top, bottom, rim) in enumerate((((0x4C, 0x5C, 0x84), (0x2C, 0x38, 0x58), (0xC8, 0xD4, 0xF0)),
                                              ((0xF4, 0xC8, 0x70), (0xD0, 0x8C, 0x38), (0xFF, 0xF4, 0xD8)))):
        for i in range(7):
            l, t = i * 84, row * 30
            body = cairo.LinearGradient(0, t + 2, 0, t + 28)
            body.add_color_stop_rgb(0, *(v / 255 for v in top))
            body.add_color_stop_rgb(1, *(v / 255 for v in bottom))
            rounded(ctx, l + 2, t + 2, l + 82, t + 28, 10)
            ctx.set_source(body)
            ctx.fill()
            light = cairo.LinearGradient(0, t + 4, 0, t + 15)
            light.add_color_stop_rgba(0, 1, 1, 1, 0.28)
            light.add_color_stop_rgba(1, 1, 1, 1, 0.0)
            rounded(ctx, l + 5, t + 4, l + 79, t + 15, 6)
            ctx.set_source(light)
            ctx.fill()
            rounded(ctx, l + 2.75, t + 2.75, l + 81.25, t + 27.25, 9.25)
            ctx.set_source_rgb(*(v / 255 for v in rim))
            ctx.set_line_width(1.5)
            ctx.stroke()
    return surface


def main():
    out = sys.argv[1]
    pictures = {
        "bg_station": station, "bg_river": river, "bg_lanterns": lambda: story_places.people_by_the_river(river(True)),
        "bg_hill": hill, "aki": lambda: story_people.standing("aki"), "ren": lambda: story_people.standing("ren"),
        "face01": lambda: story_people.faces("aki"), "face02": lambda: story_people.faces("ren"), "ui_buttons": buttons,
    }
    pictures.update(story_places.PICTURES)
    pictures.update(story_map.PICTURES)
    only = sys.argv[2:]
    for name, make in pictures.items():
        if not only or name in only:
            picture = make()
            path = os.path.join(out, name + ".png")
            if hasattr(picture, "write_to_png"):
                picture.write_to_png(path)
            else:
                picture.write(path)


if __name__ == "__main__":
    main()
