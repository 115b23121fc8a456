"""The town map of Kawabe drawn as vector art through cairo: the map (map.png), its hit map
(maphit.png), the pins (mapmark.png) and the portraits of who is met at each place, in the
standing pictures' style (mppos004.png Aki at the station, mppos009.png Ren by the river,
mppos012.png Ren on the hill, mppos014-016.png the two of them in the old street, at the
shrine and on the bridge; mppos999.png the empty one).
Six places, each a district of the hit map on its red channel: the map screen adds the hit
map character's colour key (0xFFFFFF) to each pixel, so a district's red is one past the
code it stands for, 16 x (code + 1) for a divisor of 16 (map.gks gives the codes)."""
import math

import cairo

from story_people import AKI_HAIR, head, oval, rgb, shape, stroke

GRASS = (0xB8, 0xCC, 0x90)
ROAD = (0xE6, 0xDC, 0xC4)
WATER = (0x6C, 0xA8, 0xD8)
AKI_PIN, REN_PIN, BOTH_PIN = (0xD0, 0x40, 0x58), (0x38, 0x60, 0xB0), (0x8C, 0x6C, 0x3C)

# Each place: its district (left, top, right, bottom) and hit code; the pins' points are in
# map.gks.
PLACES = {
    "station": ((40, 70, 300, 200), 3),
    "street": ((300, 200, 540, 290), 5),
    "shrine": ((560, 90, 780, 220), 7),
    "river": ((140, 330, 440, 450), 9),
    "bridge": ((500, 300, 700, 390), 11),
    "hill": ((520, 420, 790, 590), 13),
}


def river_centre(x):
    # The river runs from the north-east down to the south-west.
    return 250 + (800 - x) * 0.28 + 22 * math.sin(x / 90)


def town_map():
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 800, 600)
    ctx = cairo.Context(surface)
    rgb(ctx, GRASS)
    ctx.paint()
    # The river, its banks a path.
    ctx.move_to(0, river_centre(0) - 32)
    for x in range(0, 801, 20):
        ctx.line_to(x, river_centre(x) - 32)
    for x in range(800, -1, -20):
        ctx.line_to(x, river_centre(x) + 32)
    ctx.close_path()
    rgb(ctx, WATER)
    ctx.fill()
    ctx.move_to(0, river_centre(0) + 42)
    for x in range(0, 801, 20):
        ctx.line_to(x, river_centre(x) + 42)
    rgb(ctx, ROAD)
    ctx.set_line_width(9)
    ctx.set_dash([22, 10])
    ctx.stroke()
    ctx.set_dash([])
    # The railway along the top, the station beside it.
    ctx.rectangle(0, 54, 800, 16)
    rgb(ctx, (0x90, 0x88, 0x80))
    ctx.fill()
    for x in range(0, 800, 12):
        ctx.rectangle(x, 56, 6, 12)
        rgb(ctx, (0x70, 0x58, 0x40))
        ctx.fill()
    shape(ctx, [(120, 80), (260, 80), (260, 120), (120, 120)], (0x8C, 0x5C, 0x44), line=(0x5C, 0x3C, 0x30), width=2)
    shape(ctx, [(110, 70), (270, 70), (260, 82), (120, 82)], (0x5C, 0x3C, 0x30), line=None)
    # The roads: down from the station, along the old street to the shrine, and south over the
    # bridge to the hill.
    for pts in ([(192, 120), (192, 238), (560, 238), (640, 200)], [(560, 238), (600, 345), (640, 450)]):
        stroke(ctx, pts, ROAD, 12)
    # The old shopping street: shops on both sides, lanterns strung across.
    for x in range(300, 540, 30):
        for y in (210, 252):
            shape(ctx, [(x, y), (x + 24, y), (x + 24, y + 18), (x, y + 18)], (0xD8, 0xC0, 0xA0),
                  line=(0x80, 0x60, 0x48), width=1)
            shape(ctx, [(x - 3, y), (x + 12, y - 8), (x + 27, y)], (0x9C, 0x50, 0x40), line=None)
        oval(ctx, x + 12, 238, 3, 3, (0xE8, 0x40, 0x30), line=None)
    # The shrine's red gate among trees.
    for (x, y) in ((600, 120), (640, 104), (700, 116), (580, 160), (740, 150), (690, 170)):
        oval(ctx, x, y, 26, 22, (0x4C, 0x88, 0x48), line=None)
    for x in (622, 654):
        ctx.rectangle(x, 150, 8, 40)
        rgb(ctx, (0xD0, 0x30, 0x24))
        ctx.fill()
    ctx.rectangle(612, 144, 60, 8)
    ctx.fill()
    # The old wooden bridge over the river.
    shape(ctx, [(576, 290), (604, 282), (636, 372), (608, 380)], (0x8C, 0x64, 0x44), line=(0x5C, 0x40, 0x2C), width=2)
    # The hill: rings rising to the beacon at its top.
    for i, r in enumerate((150, 115, 80, 45)):
        k = i / 3
        oval(ctx, 650, 500, r * 1.2, r * 0.7,
             tuple(round(a * (1 - k) + b * k) for a, b in zip((0x98, 0xB4, 0x74), (0x5C, 0x78, 0x44))), line=None)
    ctx.rectangle(642, 476, 16, 20)
    rgb(ctx, (0x80, 0x7C, 0x78))
    ctx.fill()
    oval(ctx, 650, 472, 6, 8, (0xFF, 0x90, 0x30), line=None)
    return surface


def map_hits():
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 800, 600)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    rgb(ctx, (0, 0, 0))
    ctx.paint()
    for (l, t, r, b), code in PLACES.values():
        ctx.rectangle(l, t, r - l, b - t)
        ctx.set_source_rgb(16 * (code + 1) / 255, 0, 0)
        ctx.fill()
    return surface


def portrait(who):
    """Head and shoulders as the standing pictures draw them, on a card of the pin's colour;
    WHO "aki", "ren" or "both"."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 160, 200)
    ctx = cairo.Context(surface)
    rgb(ctx, (0xFF, 0xFF, 0xFF))
    ctx.paint()
    pin = {"aki": AKI_PIN, "ren": REN_PIN, "both": BOTH_PIN}[who]
    ctx.rectangle(4, 4, 152, 192)
    rgb(ctx, tuple(min(255, round(c + (255 - c) * 0.7)) for c in pin))
    ctx.fill()
    people = [("aki", 80)] if who == "aki" else [("ren", 80)] if who == "ren" else [("aki", 48), ("ren", 112)]
    scale = 0.78 if who != "both" else 0.6
    for name, x in people:
        ctx.save()
        ctx.rectangle(4, 4, 152, 192)
        ctx.clip()
        ctx.translate(x, 96 if who != "both" else 112)
        ctx.scale(scale, scale)
        ctx.translate(-110, -122)
        if name == "aki":
            shape(ctx, [(54, 112), (166, 112), (184, 300), (36, 300)], AKI_HAIR)
        # The shoulders in their clothes.
        clothes = (0xF4, 0xB4, 0xC4) if name == "aki" else (0x34, 0x5C, 0x9C)
        shape(ctx, [(40, 300), (60, 226), (160, 226), (180, 300)], clothes)
        if name == "ren":
            shape(ctx, [(96, 226), (124, 226), (120, 300), (100, 300)], (0xF4, 0xF4, 0xF0))
        head(ctx, name, 1)
        ctx.restore()
    return surface


def pin_shape(ctx, x0, colour, ring):
    shape(ctx, [(x0 + 9, 20), (x0 + 20, 39), (x0 + 31, 20)], ring, line=None)
    oval(ctx, x0 + 20, 15, 13, 13, ring, line=None)
    shape(ctx, [(x0 + 12, 20), (x0 + 20, 35), (x0 + 28, 20)], colour, line=None)
    oval(ctx, x0 + 20, 15, 10.5, 10.5, colour, line=None)
    if colour != ring:
        oval(ctx, x0 + 20, 14, 4, 4, (0xFF, 0xFF, 0xFF), line=None)


def lighter(c):
    return tuple(min(255, round(v + (255 - v) * 0.45)) for v in c)


def map_pins():
    # 40 x 40 cells on white (the shared pin mask gives their shape): Aki's places', lit,
    # Ren's, lit, the pointed one, the places of both, lit.
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 280, 40)
    ctx = cairo.Context(surface)
    rgb(ctx, (0xFF, 0xFF, 0xFF))
    ctx.paint()
    colours = [AKI_PIN, lighter(AKI_PIN), REN_PIN, lighter(REN_PIN), (0xF0, 0xB8, 0x20), BOTH_PIN, lighter(BOTH_PIN)]
    for i, colour in enumerate(colours):
        pin_shape(ctx, 40 * i, colour, (0xFF, 0xFF, 0xFF))
    return surface


def empty():
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, 4, 4)


PICTURES = {"map": town_map, "maphit": map_hits, "mapmark": map_pins, "mppos004": lambda: portrait("aki"),
            "mppos009": lambda: portrait("ren"), "mppos012": lambda: portrait("ren"),
            "mppos014": lambda: portrait("both"), "mppos015": lambda: portrait("both"),
            "mppos016": lambda: portrait("both"), "mppos999": empty}
