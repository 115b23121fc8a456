"""The festival night's places drawn as vector art through cairo, 800 x 600: the old shopping
street, the bridge, and the three endings' pictures (the river, the hill, the bridge). The
night's light is one: the same full moon high in the sky, the lanterns' warm glow below."""
import math

import cairo

from story_people import oval, place_person, rgb, shape, stroke

W, H = 800, 600
MOON = (0xF8, 0xF4, 0xE0)
GLOW = (0xFF, 0xC8, 0x70)
NIGHT_TOP, NIGHT_LOW = (0x08, 0x0C, 0x24), (0x24, 0x26, 0x4C)
SHADE = ((0x20, 0x28, 0x60), 0.28)  # the night's blue over the people in it


class Rand:
    """A small fixed generator, so that the stars and lanterns fall the same every run."""

    def __init__(self, seed):
        self.s = seed

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.s >> 8) % n


def canvas():
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
    return surface, cairo.Context(surface)


def sky(ctx, bottom, moon=(640, 90), seed=3):
    g = cairo.LinearGradient(0, 0, 0, bottom)
    g.add_color_stop_rgb(0, *(c / 255 for c in NIGHT_TOP))
    g.add_color_stop_rgb(1, *(c / 255 for c in NIGHT_LOW))
    ctx.rectangle(0, 0, W, bottom)
    ctx.set_source(g)
    ctx.fill()
    rnd = Rand(seed)
    for _ in range(120):
        x, y = rnd.next(W), rnd.next(max(1, bottom - 20))
        oval(ctx, x, y, 0.9, 0.9, (0xFF, 0xFF, 0xF0), line=None)
    if moon:
        glow(ctx, moon[0], moon[1], 90, (0xC8, 0xD0, 0xFF), 0.25)
        oval(ctx, moon[0], moon[1], 28, 28, MOON, line=None)
        # Its seas, faint.
        oval(ctx, moon[0] - 8, moon[1] - 6, 7, 5, (0xE4, 0xE0, 0xCC), line=None)
        oval(ctx, moon[0] + 9, moon[1] + 8, 5, 4, (0xE4, 0xE0, 0xCC), line=None)


def glow(ctx, x, y, r, colour, strength=0.5):
    g = cairo.RadialGradient(x, y, 0, x, y, r)
    g.add_color_stop_rgba(0, colour[0] / 255, colour[1] / 255, colour[2] / 255, strength)
    g.add_color_stop_rgba(1, colour[0] / 255, colour[1] / 255, colour[2] / 255, 0)
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()


def lantern(ctx, x, y, s=1.0, colour=(0xE8, 0x40, 0x30)):
    """A round paper lantern hanging at (x, y), lit."""
    glow(ctx, x, y + 14 * s, 46 * s, GLOW, 0.45)
    stroke(ctx, [(x, y - 10 * s), (x, y)], (0x30, 0x24, 0x20), 1.5)
    oval(ctx, x, y + 14 * s, 11 * s, 14 * s, colour, line=(0x40, 0x20, 0x18), width=1.2)
    for k in (-0.5, 0, 0.5):
        stroke(ctx, [(x - 11 * s * math.cos(k), y + 14 * s + 14 * s * k), (x + 11 * s * math.cos(k),
                                                                               y + 14 * s + 14 * s * k)],
               (0xFF, 0xD8, 0x90), 1)
    oval(ctx, x, y + 14 * s, 5 * s, 8 * s, (0xFF, 0xE8, 0xB0), line=None)


def floating(ctx, x, y, s=1.0):
    """A lantern floating on the water: a small square paper box with its candle, and its
    reflection."""
    glow(ctx, x, y, 34 * s, GLOW, 0.5)
    shape(ctx, [(x - 9 * s, y - 14 * s), (x + 9 * s, y - 14 * s), (x + 9 * s, y), (x - 9 * s, y)], (0xFF, 0xE0, 0xA0),
          line=(0x8C, 0x5C, 0x30), width=1)
    shape(ctx, [(x - 11 * s, y), (x + 11 * s, y), (x + 9 * s, y + 3 * s), (x - 9 * s, y + 3 * s)], (0x6C, 0x44, 0x28),
          line=None)
    ctx.rectangle(x - 8 * s, y + 5 * s, 16 * s, 10 * s)
    rgb(ctx, (0xFF, 0xD0, 0x80), 0.25)
    ctx.fill()


def walker(ctx, x, y, s, colour, lantern_=False):
    """A passer-by seen from afar, in the lanterns' light: head, body, arms and legs."""
    skin = (0xE0, 0xB8, 0xA0)
    stroke(ctx, [(x - 5 * s, y + 40 * s), (x - 7 * s, y + 70 * s)], (0x30, 0x2C, 0x38), 6 * s)
    stroke(ctx, [(x + 5 * s, y + 40 * s), (x + 8 * s, y + 70 * s)], (0x30, 0x2C, 0x38), 6 * s)
    shape(ctx, [(x - 12 * s, y + 12 * s), (x + 12 * s, y + 12 * s), (x + 14 * s, y + 46 * s), (x - 14 * s, y + 46 * s)],
          colour, line=(0x20, 0x18, 0x20), width=1)
    stroke(ctx, [(x - 11 * s, y + 15 * s), (x - 16 * s, y + 36 * s)], colour, 6 * s)
    stroke(ctx, [(x + 11 * s, y + 15 * s), (x + 17 * s, y + 30 * s), (x + 20 * s, y + 22 * s)], colour, 6 * s)
    oval(ctx, x - 16 * s, y + 39 * s, 3 * s, 3 * s, skin, line=None)
    oval(ctx, x + 20 * s, y + 20 * s, 3 * s, 3 * s, skin, line=None)
    oval(ctx, x, y + 2 * s, 9 * s, 10 * s, skin, line=None)
    oval(ctx, x, y - 4 * s, 10 * s, 6 * s, (0x28, 0x20, 0x20), line=None)
    if lantern_:
        stroke(ctx, [(x + 20 * s, y + 20 * s), (x + 20 * s, y + 30 * s)], (0x30, 0x24, 0x20), 1)
        oval(ctx, x + 20 * s, y + 36 * s, 5 * s, 6 * s, (0xF0, 0x60, 0x40), line=None)
        glow(ctx, x + 20 * s, y + 36 * s, 20 * s, GLOW, 0.5)


def street():
    surface, ctx = canvas()
    sky(ctx, 300, moon=(640, 80))
    # Two rows of old two-storey shops running to the far end of the street.
    rnd = Rand(11)
    for side in (-1, 1):
        for i in range(6):
            depth = i / 6
            near = 1 - depth
            x0 = 400 + side * (60 + 340 * near)
            x1 = 400 + side * (60 + 340 * (1 - (i + 1) / 6))
            top, foot = 300 - 230 * near, 330 + 250 * near
            top1, foot1 = 300 - 230 * (1 - (i + 1) / 6), 330 + 250 * (1 - (i + 1) / 6)
            wall = (0x3C + i * 6, 0x30 + i * 4, 0x34 + i * 4)
            shape(ctx, [(x0, top), (x1, top1), (x1, foot1), (x0, foot)], wall, line=(0x18, 0x12, 0x16), width=1.5)
            # The shop front: a shutter down for good, or a lit doorway.
            lit = rnd.next(3) != 0
            fy0, fy1 = top + (foot - top) * 0.5, foot
            gy0, gy1 = top1 + (foot1 - top1) * 0.5, foot1
            front = (0xF0, 0xC0, 0x70) if lit else (0x5C, 0x5C, 0x64)
            shape(ctx, [(x0, fy0), (x1, gy0), (x1, gy1), (x0, fy1)], front, line=(0x18, 0x12, 0x16), width=1)
            if not lit:
                for k in range(1, 8):
                    a, b = fy0 + (fy1 - fy0) * k / 8, gy0 + (gy1 - gy0) * k / 8
                    stroke(ctx, [(x0, a), (x1, b)], (0x48, 0x48, 0x50), 1)
            # The eaves over it.
            shape(ctx, [(x0, fy0 - 8 * near - 2), (x1, gy0 - 8 * (1 - (i + 1) / 6) - 2), (x1, gy0), (x0, fy0)],
                  (0x24, 0x20, 0x28), line=None)
            lantern(ctx, (x0 + x1) / 2, (fy0 + gy0) / 2 - 4, 0.5 + 0.9 * near)
    # The paving, and the lanterns' light lying on it.
    shape(ctx, [(0, 580), (340, 330), (460, 330), (800, 580), (800, 600), (0, 600)], (0x4C, 0x44, 0x48), line=None)
    glow(ctx, 400, 470, 300, GLOW, 0.18)
    for k in range(1, 6):
        y = 330 + 270 * (k / 6) ** 1.5
        stroke(ctx, [(400 - 60 - 340 * (y - 330) / 250, y), (400 + 60 + 340 * (y - 330) / 250, y)], (0x40, 0x38, 0x3C), 1)
    # A string of small lanterns across the street, and people walking to the shrine.
    for i in range(12):
        x = 180 + i * 40
        lantern(ctx, x, 210 + 18 * math.sin(i / 11 * math.pi), 0.45, (0xF0, 0xD0, 0x60) if i % 2 else (0xE8, 0x40, 0x30))
    for (x, y, s, c, lit) in ((330, 330, 0.7, (0x6C, 0x4C, 0x88), False), (372, 335, 0.65, (0x30, 0x5C, 0x7C), True),
                              (460, 340, 0.8, (0xA0, 0x44, 0x50), False), (500, 352, 0.95, (0x4C, 0x70, 0x5C), True),
                              (250, 380, 1.2, (0x88, 0x60, 0x3C), False)):
        walker(ctx, x, y, s, c, lit)
    return surface


def bridge_scene(ctx, lanterns=18):
    sky(ctx, 320, moon=(640, 90), seed=5)
    # The far bank, the town's roofs and the hill with the beacon's spark.
    shape(ctx, [(0, 300), (160, 250), (330, 285), (480, 215), (620, 270), (800, 240), (800, 330), (0, 330)],
          (0x18, 0x20, 0x2C), line=None)
    glow(ctx, 500, 222, 30, (0xFF, 0x90, 0x30), 0.7)
    oval(ctx, 500, 222, 3, 4, (0xFF, 0xC0, 0x60), line=None)
    for i in range(16):
        x = 20 + i * 50
        shape(ctx, [(x, 320), (x + 20, 306), (x + 40, 320), (x + 40, 332), (x, 332)], (0x22, 0x26, 0x30), line=None)
        if i % 3 == 0:
            oval(ctx, x + 20, 324, 3, 2, (0xFF, 0xD0, 0x80), line=None)
    # The water, the moon's path on it.
    g = cairo.LinearGradient(0, 330, 0, H)
    g.add_color_stop_rgb(0, 0x20 / 255, 0x2C / 255, 0x50 / 255)
    g.add_color_stop_rgb(1, 0x0C / 255, 0x12 / 255, 0x28 / 255)
    ctx.rectangle(0, 330, W, H - 330)
    ctx.set_source(g)
    ctx.fill()
    rnd = Rand(9)
    for _ in range(30):
        y = 336 + rnd.next(100)
        w = 10 + rnd.next(40)
        stroke(ctx, [(640 - w, y), (640 + w, y)], (0xC8, 0xCC, 0xE0), 1.5)
    for _ in range(lanterns):
        x, y = rnd.next(W), 360 + rnd.next(120)
        floating(ctx, x, y, 0.5 + (y - 360) / 200)
    # The old wooden bridge, in an arch across, its rail and posts.
    ctx.move_to(-20, 470)
    ctx.curve_to(200, 380, 600, 380, 820, 470)
    ctx.line_to(820, 500)
    ctx.curve_to(600, 412, 200, 412, -20, 500)
    ctx.close_path()
    rgb(ctx, (0x5C, 0x40, 0x2C))
    ctx.fill_preserve()
    rgb(ctx, (0x24, 0x18, 0x10))
    ctx.set_line_width(2)
    ctx.stroke()
    for i in range(11):
        t = i / 10
        x = -20 + 840 * t
        y = 470 - 4 * 90 * t * (1 - t) * 0.75
        stroke(ctx, [(x, y), (x, y - 46)], (0x4A, 0x32, 0x22), 7)
        stroke(ctx, [(x, y + 26), (x, H)], (0x3A, 0x28, 0x1C), 10)
    ctx.move_to(-20, 424)
    ctx.curve_to(200, 334, 600, 334, 820, 424)
    rgb(ctx, (0x6C, 0x4C, 0x34))
    ctx.set_line_width(8)
    ctx.stroke()
    for i in (2, 5, 8):
        t = i / 10
        lantern(ctx, -20 + 840 * t, 424 - 4 * 90 * t * (1 - t) * 0.75 - 50, 0.6)


def bridge():
    surface, ctx = canvas()
    bridge_scene(ctx)
    return surface


def end_river():
    surface, ctx = canvas()
    sky(ctx, 300, moon=(160, 90), seed=7)
    shape(ctx, [(0, 290), (800, 270), (800, 320), (0, 320)], (0x18, 0x24, 0x24), line=None)
    g = cairo.LinearGradient(0, 320, 0, H)
    g.add_color_stop_rgb(0, 0x20 / 255, 0x2C / 255, 0x50 / 255)
    g.add_color_stop_rgb(1, 0x0C / 255, 0x14 / 255, 0x2C / 255)
    ctx.rectangle(0, 320, W, H)
    ctx.set_source(g)
    ctx.fill()
    rnd = Rand(21)
    # The lanterns float away down the river, smaller as they go.
    for i in range(40):
        t = i / 40
        x = 80 + 700 * t + rnd.next(60) - 30
        y = 330 + 60 * (1 - t) + rnd.next(40)
        floating(ctx, x, y, 0.3 + 0.4 * (1 - t))
    # The near bank, and the two of them on it, seen from behind a little: Aki kneeling to
    # let her lantern go.
    shape(ctx, [(0, 470), (300, 450), (800, 500), (800, 600), (0, 600)], (0x1C, 0x2A, 0x20), line=None)
    floating(ctx, 330, 470, 1.2)
    place_person(ctx, "aki", 1, 170, 170, 0.6, SHADE)
    glow(ctx, 330, 460, 120, GLOW, 0.25)
    return surface


def end_hill():
    surface, ctx = canvas()
    sky(ctx, 420, moon=(640, 110), seed=13)
    # The town below, its lights, the river of lanterns winding through it.
    shape(ctx, [(0, 380), (800, 380), (800, 460), (0, 460)], (0x12, 0x16, 0x24), line=None)
    rnd = Rand(17)
    for _ in range(90):
        oval(ctx, rnd.next(W), 385 + rnd.next(70), 1.5, 1.5, (0xFF, 0xC8, 0x80), line=None)
    ctx.move_to(0, 440)
    for i in range(9):
        ctx.line_to(i * 100, 420 + 14 * math.sin(i))
    rgb(ctx, (0xFF, 0xB0, 0x50), 0.6)
    ctx.set_line_width(3)
    ctx.stroke()
    # The hilltop, the beacon burning, Ren with his hand up to the town.
    shape(ctx, [(0, 470), (250, 430), (560, 440), (800, 480), (800, 600), (0, 600)], (0x16, 0x22, 0x18), line=None)
    shape(ctx, [(520, 470), (600, 470), (596, 560), (524, 560)], (0x80, 0x7C, 0x78), line=(0x30, 0x2C, 0x2C))
    glow(ctx, 560, 430, 170, (0xFF, 0x90, 0x30), 0.45)
    for (dx, h, c) in ((-22, 60, (0xE8, 0x50, 0x20)), (0, 90, (0xFF, 0x90, 0x30)), (18, 66, (0xF0, 0x60, 0x20)),
                       (4, 50, (0xFF, 0xE0, 0x80))):
        shape(ctx, [(560 + dx - 20, 470), (560 + dx, 470 - h), (560 + dx + 20, 470)], c, line=None)
    place_person(ctx, "ren", 1, 260, 150, 0.62, ((0x60, 0x30, 0x10), 0.18))
    return surface


def end_bridge():
    surface, ctx = canvas()
    bridge_scene(ctx, lanterns=8)
    # The three small lights let go together, under the bridge.
    for (x, y) in ((360, 540), (400, 548), (440, 540)):
        floating(ctx, x, y, 1.1)
    place_person(ctx, "aki", 1, 250, 120, 0.48, SHADE)
    place_person(ctx, "ren", 1, 440, 120, 0.48, SHADE)
    return surface


def shrine():
    """The shrine's festival: the red gate among dark trees, stalls under striped awnings, a
    string of lanterns, and the crowd between them."""
    surface, ctx = canvas()
    g = cairo.LinearGradient(0, 0, 0, 400)
    g.add_color_stop_rgb(0, 0x0C / 255, 0x10 / 255, 0x2C / 255)
    g.add_color_stop_rgb(1, 0x3C / 255, 0x2C / 255, 0x50 / 255)
    ctx.rectangle(0, 0, W, 400)
    ctx.set_source(g)
    ctx.fill()
    rnd = Rand(11)
    for i in range(16):
        oval(ctx, i * 54 + rnd.next(20), 300, 60, 110 + rnd.next(40), (0x10, 0x1C, 0x1C), line=None)
    g = cairo.LinearGradient(0, 400, 0, H)
    g.add_color_stop_rgb(0, 0x4C / 255, 0x40 / 255, 0x3C / 255)
    g.add_color_stop_rgb(1, 0x2C / 255, 0x24 / 255, 0x24 / 255)
    ctx.rectangle(0, 400, W, H - 400)
    ctx.set_source(g)
    ctx.fill()
    shape(ctx, [(330, 400), (470, 400), (620, 600), (180, 600)], (0x8C, 0x84, 0x78), line=None)
    for y in range(410, 600, 26):
        stroke(ctx, [(0, y), (800, y)], (0x3C, 0x34, 0x30), 1)
    # The red gate.
    red, dark = (0xD0, 0x30, 0x24), (0x30, 0x1C, 0x1C)
    for x in (300, 478):
        shape(ctx, [(x, 170), (x + 22, 170), (x + 24, 420), (x - 2, 420)], red, line=dark, width=2)
    shape(ctx, [(234, 132), (566, 132), (550, 150), (250, 150)], dark, line=None)
    shape(ctx, [(250, 150), (550, 150), (550, 168), (250, 168)], red, line=dark, width=2)
    shape(ctx, [(280, 200), (520, 200), (520, 214), (280, 214)], red, line=dark, width=2)
    shape(ctx, [(392, 168), (408, 168), (408, 200), (392, 200)], red, line=None)
    # Stalls on both sides under striped awnings, lit from inside.
    for (l, r) in ((10, 240), (560, 790)):
        shape(ctx, [(l, 330), (r, 330), (r, 470), (l, 470)], (0x6C, 0x50, 0x3C), line=None)
        shape(ctx, [(l + 10, 360), (r - 10, 360), (r - 10, 440), (l + 10, 440)], (0xFF, 0xE4, 0xA8), line=None)
        for i, x in enumerate(range(l, r, 23)):
            shape(ctx, [(x, 300), (min(x + 23, r), 300), (min(x + 23, r), 336), (x, 336)],
                  (0xE8, 0x4C, 0x40) if i % 2 else (0xF4, 0xF0, 0xE6), line=None)
        glow(ctx, (l + r) / 2, 400, 120, GLOW, 0.3)
    # The goldfish tank in the left stall, candy apples in the right.
    shape(ctx, [(40, 410), (200, 410), (200, 440), (40, 440)], (0x5C, 0x9C, 0xC8), line=(0x30, 0x40, 0x50), width=1.5)
    for x in range(56, 196, 22):
        oval(ctx, x, 424, 5, 3, (0xF0, 0x70, 0x20), line=None)
    for x in range(590, 770, 20):
        stroke(ctx, [(x, 404), (x, 392)], (0xE8, 0xD8, 0xB0), 1.5)
        oval(ctx, x, 408, 7, 7, (0xD0, 0x20, 0x28), line=None)
    # The crowd on the paving: families, a child with a paper fish, someone with a fan.
    for (x, y, sc, c, lit) in ((110, 440, 1.5, (0x6C, 0x4C, 0x88), False), (190, 450, 1.4, (0x30, 0x5C, 0x7C), True),
                               (350, 390, 0.8, (0xA0, 0x44, 0x50), False), (400, 392, 0.75, (0x4C, 0x70, 0x5C), True),
                               (450, 388, 0.8, (0x88, 0x60, 0x3C), False), (620, 446, 1.45, (0xC0, 0x70, 0x90), True),
                               (700, 452, 1.5, (0x44, 0x54, 0x80), False), (560, 420, 1.0, (0x7C, 0x5C, 0x9C), False)):
        walker(ctx, x, y, sc, c, lit)
    # The string of lanterns across the sky.
    stroke(ctx, [(0, 61), (800, 61)], (0x20, 0x18, 0x18), 2)
    for i in range(13):
        x = 30 + i * 62
        y = 70 + 30 * math.sin(i / 12 * math.pi)
        glow(ctx, x, y, 34, (0xFF, 0xA0, 0x40), 0.45)
        oval(ctx, x, y, 14, 18, (0xF4, 0x5C, 0x30), line=None)
        oval(ctx, x, y, 8, 14, (0xFF, 0xC8, 0x70), line=None)
    return surface


def people_by_the_river(canvas):
    """Over the river at night as the canvas draws it: people on the far bank letting their
    lanterns go, and a lantern just set down at the water."""
    surface, ctx = canvas.surface, canvas.ctx
    for (x, y, sc, c, lit) in ((70, 282, 0.55, (0x6C, 0x4C, 0x88), True), (110, 286, 0.5, (0xA0, 0x44, 0x50), False),
                               (150, 284, 0.55, (0x30, 0x5C, 0x7C), True), (200, 284, 0.5, (0x88, 0x60, 0x3C), True),
                               (240, 282, 0.55, (0x4C, 0x70, 0x5C), False)):
        walker(ctx, x, y, sc, c, lit)
        floating(ctx, x + 4, 340, 0.5)
    return surface


PICTURES = {"bg_shrine": shrine, "bg_street": street, "bg_bridge": bridge, "end_river": end_river, "end_hill": end_hill,
            "end_bridge": end_bridge}
