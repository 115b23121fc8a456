"""Aki and Ren drawn as vector art through cairo: standing pictures (220 x 530 a cell) and faces,
each in three expressions (0 calm, 1 smiling, 2 surprised), and the same figures at any size for
the places and the endings' pictures. Aki: long brown hair, a red ribbon, round eyes, a pink
summer kimono; Ren: short dark hair, strong brows, narrower eyes, a blue festival coat."""
import math

import cairo

LINE = (0x4A, 0x30, 0x30)
SKIN = (0xFC, 0xE0, 0xCC)
SKIN_SHADE = (0xEC, 0xC4, 0xAC)
AKI_HAIR = (0x7A, 0x48, 0x2C)
REN_HAIR = (0x2C, 0x30, 0x48)
RIBBON = (0xD8, 0x28, 0x34)


def rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0] / 255, c[1] / 255, c[2] / 255, a)


def shape(ctx, pts, fill, line=LINE, width=3.0, close=True):
    """A filled path through the points (a point of 4 numbers is a curve: control, end), outlined."""
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        if len(p) == 6:
            ctx.curve_to(*p)
        else:
            ctx.line_to(*p)
    if close:
        ctx.close_path()
    rgb(ctx, fill)
    if line:
        ctx.fill_preserve()
        rgb(ctx, line)
        ctx.set_line_width(width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    else:
        ctx.fill()


def oval(ctx, cx, cy, rx, ry, fill, line=LINE, width=3.0, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    rgb(ctx, fill)
    if line:
        ctx.fill_preserve()
        rgb(ctx, line)
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.fill()


def stroke(ctx, pts, colour, width, cap=cairo.LINE_CAP_ROUND):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        if len(p) == 6:
            ctx.curve_to(*p)
        else:
            ctx.line_to(*p)
    rgb(ctx, colour)
    ctx.set_line_width(width)
    ctx.set_line_cap(cap)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def arm(ctx, pts, sleeve, width=30):
    """A sleeve along the points: the outline first, then the cloth over it."""
    stroke(ctx, pts, LINE, width + 5)
    stroke(ctx, pts, sleeve, width)


def hand(ctx, x, y, angle=0.0, open_=False, r=11):
    """A hand at (x, y), its fingers towards ANGLE (radians, 0 pointing down); open, the
    fingers spread."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    if open_:
        for i, a in enumerate((-0.55, -0.2, 0.12, 0.42)):
            length = r * (1.35 if i in (1, 2) else 1.15)
            fx, fy = math.sin(a) * length, math.cos(a) * length
            stroke(ctx, [(0, 0), (fx * 1.25, fy * 1.25)], LINE, 7.5)
            stroke(ctx, [(0, 0), (fx * 1.25, fy * 1.25)], SKIN, 4.5)
        stroke(ctx, [(0, 0), (-r * 1.2, -r * 0.1)], LINE, 8)
        stroke(ctx, [(0, 0), (-r * 1.2, -r * 0.1)], SKIN, 5)
    oval(ctx, 0, 0, r * 0.85, r, SKIN, width=2.5)
    if not open_:
        # The thumb over the closed fingers.
        oval(ctx, -r * 0.55, -r * 0.1, r * 0.35, r * 0.55, SKIN, width=2, angle=0.4)
        for k in (-0.3, 0.1, 0.5):
            stroke(ctx, [(k * r, r * 0.55), (k * r, r * 0.9)], SKIN_SHADE, 1.5)
    ctx.restore()


def eyes(ctx, who, expr):
    aki = who == "aki"
    iris = (0x5C, 0x34, 0x24) if aki else (0x24, 0x2C, 0x4C)
    brow = AKI_HAIR if aki else REN_HAIR
    for side in (-1, 1):
        x = 110 + side * 22
        if expr == 1:
            # Smiling: the eyes shut in arcs.
            ctx.arc(x, 138, 10, math.pi * 1.1, math.pi * 1.9)
            rgb(ctx, iris)
            ctx.set_line_width(4)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
        else:
            big = 1.25 if expr == 2 else 1.0
            if aki:
                oval(ctx, x, 134, 8.5 * big, 11.5 * big, iris, line=None)
                oval(ctx, x + 2.5, 129, 3, 3.8, (0xFF, 0xFF, 0xFF), line=None)
                # Lashes at the outer corner.
                stroke(ctx, [(x + side * 7, 124), (x + side * 13, 119)], LINE, 2.5)
            else:
                oval(ctx, x, 136, 9 * big, 7.5 * big, (0xFF, 0xFF, 0xFF), line=None)
                oval(ctx, x, 136, 5.5 * big, 6.5 * big, iris, line=None)
                oval(ctx, x + 2, 133, 1.8, 2.2, (0xFF, 0xFF, 0xFF), line=None)
                stroke(ctx, [(x - 9 * big, 130), (x + 9 * big, 130)], LINE, 2.5)
        # The brows: raised when surprised; Ren's thick and straight, Aki's thin and curved.
        lift = 8 if expr == 2 else 0
        if aki:
            stroke(ctx, [(x - 9, 118 - lift), (x - 3, 114 - lift, x + 3, 114 - lift, x + 9, 117 - lift)], brow, 2.5)
        else:
            stroke(ctx, [(x - side * 10, 115 - lift), (x + side * 12, 118 - lift // 2)], brow, 5)


def mouth(ctx, expr):
    if expr == 1:
        shape(ctx, [(98, 156), (104, 172, 116, 172, 122, 156), (114, 159, 106, 159, 98, 156)], (0xB8, 0x40, 0x40),
              width=2)
        oval(ctx, 110, 166, 5, 2.5, (0xF0, 0x90, 0x90), line=None)
    elif expr == 2:
        oval(ctx, 110, 163, 5.5, 7, (0x9C, 0x38, 0x38), line=LINE, width=1.5)
    else:
        ctx.arc(110, 150, 11, math.radians(35), math.radians(145))
        rgb(ctx, (0x9C, 0x38, 0x38))
        ctx.set_line_width(2.5)
        ctx.stroke()


def head(ctx, who, expr):
    aki = who == "aki"
    hair = AKI_HAIR if aki else REN_HAIR
    # The neck, the face, the ears; Ren's face a little longer and squarer.
    shape(ctx, [(98, 168), (122, 168), (124, 226), (96, 226)], SKIN, width=2.5)
    if aki:
        oval(ctx, 110, 122, 54, 60, SKIN)
    else:
        shape(ctx, [(58, 110), (58, 60, 162, 60, 162, 110), (164, 150), (150, 178, 130, 186, 110, 188),
                    (90, 186, 70, 178, 56, 150)], SKIN)
    oval(ctx, 56, 130, 7, 11, SKIN, width=2.5)
    oval(ctx, 164, 130, 7, 11, SKIN, width=2.5)
    if aki:
        # A full fringe, parted a little to the side.
        shape(ctx, [(52, 122), (44, 40, 176, 40, 168, 122), (156, 96), (146, 110), (136, 86), (118, 104), (106, 82),
                    (88, 104), (76, 88), (64, 112)], hair)
        oval(ctx, 160, 72, 16, 11, RIBBON, width=2, angle=-0.5)
        oval(ctx, 182, 62, 12, 9, RIBBON, width=2, angle=0.6)
        oval(ctx, 170, 68, 6, 6, (0xA8, 0x18, 0x24), width=1.5)
    else:
        # Short spikes over the brow, the sides cut close.
        shape(ctx, [(54, 126), (46, 48, 174, 48, 166, 126), (158, 100), (150, 108), (146, 88), (132, 100),
                    (124, 80), (110, 98), (98, 80), (88, 100), (76, 88), (70, 108), (62, 100)], hair)
    eyes(ctx, who, expr)
    mouth(ctx, expr)
    oval(ctx, 78, 154, 9, 5, (0xFF, 0xB0, 0xB0), line=None)
    oval(ctx, 142, 154, 9, 5, (0xFF, 0xB0, 0xB0), line=None)
    # Ren's nose a short line; Aki's a dot.
    if aki:
        oval(ctx, 110, 146, 1.8, 1.5, SKIN_SHADE, line=None)
    else:
        stroke(ctx, [(110, 140), (107, 149), (112, 149)], SKIN_SHADE, 2)


def aki_body(ctx, expr):
    kimono, dots = (0xF4, 0xB4, 0xC4), (0xFF, 0xF0, 0xF4)
    # Long hair falls behind the shoulders.
    shape(ctx, [(54, 112), (166, 112), (184, 300), (36, 300)], AKI_HAIR)
    shape(ctx, [(62, 222), (158, 222), (200, 530), (20, 530)], kimono)
    shape(ctx, [(110, 222), (132, 222), (98, 318), (84, 316)], (0xFF, 0xF0, 0xF0), width=2)
    shape(ctx, [(48, 300), (172, 300), (176, 334), (44, 334)], (0xC8, 0x30, 0x3C))
    shape(ctx, [(100, 302), (124, 302), (130, 334), (96, 334)], (0xF0, 0xC0, 0x40), width=2)
    for (x, y) in ((70, 370), (142, 390), (102, 410), (58, 480), (160, 505), (112, 460), (88, 250), (142, 262)):
        for k in range(5):
            a = k * 2 * math.pi / 5
            oval(ctx, x + 5 * math.sin(a), y + 5 * math.cos(a), 3.5, 3.5, dots, line=None)
        oval(ctx, x, y, 2, 2, (0xE0, 0x80, 0x90), line=None)
    sleeve = (0xEE, 0xA8, 0xBA)
    # The right arm (on the picture's left): down at her side, or both hands up in surprise.
    if expr == 2:
        arm(ctx, [(64, 236), (50, 290), (92, 272)], sleeve)
        arm(ctx, [(156, 236), (170, 290), (128, 272)], sleeve)
        hand(ctx, 98, 262, angle=2.4)
        hand(ctx, 122, 262, angle=-2.4)
    else:
        arm(ctx, [(64, 236), (46, 320), (44, 390)], sleeve)
        hand(ctx, 46, 404)
        if expr == 1:
            # She waves: the left arm raised, the hand open.
            arm(ctx, [(156, 236), (190, 200), (196, 150)], sleeve)
            hand(ctx, 197, 130, angle=math.pi, open_=True)
        else:
            arm(ctx, [(156, 236), (174, 320), (176, 390)], sleeve)
            hand(ctx, 174, 404)


def ren_body(ctx, expr):
    coat, shirt = (0x34, 0x5C, 0x9C), (0xF4, 0xF4, 0xF0)
    shape(ctx, [(72, 400), (148, 400), (154, 530), (66, 530)], (0x3A, 0x3E, 0x54))
    stroke(ctx, [(110, 432), (110, 530)], (0x2A, 0x2C, 0x3C), 3)
    shape(ctx, [(60, 222), (160, 222), (176, 440), (44, 440)], shirt)
    shape(ctx, [(60, 222), (96, 222), (92, 440), (44, 440)], coat)
    shape(ctx, [(124, 222), (160, 222), (176, 440), (128, 440)], coat)
    # The coat's white collar band and its pattern of waves along the hem.
    stroke(ctx, [(96, 224), (92, 438)], shirt, 6)
    stroke(ctx, [(124, 224), (128, 438)], shirt, 6)
    for x in range(52, 172, 16):
        if 92 < x < 128:
            continue
        ctx.arc(x + 8, 436, 7, math.pi, 2 * math.pi)
        rgb(ctx, shirt)
        ctx.set_line_width(2)
        ctx.stroke()
    shape(ctx, [(46, 330), (174, 330), (176, 350), (44, 350)], (0x24, 0x34, 0x5C))
    if expr == 1:
        # Smiling, a hand at the back of his head.
        arm(ctx, [(62, 236), (44, 320), (46, 392)], coat, 32)
        hand(ctx, 48, 406)
        arm(ctx, [(158, 236), (188, 170), (164, 112)], coat, 32)
        hand(ctx, 160, 100, angle=math.pi * 0.85)
    elif expr == 2:
        # Surprised: both arms out from his sides, the hands open.
        arm(ctx, [(62, 236), (30, 300), (18, 352)], coat, 32)
        hand(ctx, 16, 368, angle=0.3, open_=True)
        arm(ctx, [(158, 236), (190, 300), (202, 352)], coat, 32)
        hand(ctx, 204, 368, angle=-0.3, open_=True)
    else:
        arm(ctx, [(62, 236), (44, 320), (46, 392)], coat, 32)
        hand(ctx, 48, 406)
        arm(ctx, [(158, 236), (176, 320), (174, 392)], coat, 32)
        hand(ctx, 172, 406)


def person(ctx, who, expr):
    """Draws the figure in a 220 x 530 frame from its current origin."""
    if who == "aki":
        aki_body(ctx, expr)
    else:
        ren_body(ctx, expr)
    head(ctx, who, expr)


def standing(who, height=530):
    """Three expressions side by side, 220 x HEIGHT each (the figure down to the foot)."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 660, height)
    ctx = cairo.Context(surface)
    for e in range(3):
        ctx.save()
        ctx.rectangle(220 * e, 0, 220, height)
        ctx.clip()
        ctx.translate(220 * e, 0)
        person(ctx, who, e)
        ctx.restore()
    return surface


def faces(who):
    """Five 64 x 64 cells, as the message window's face layout reads them: the three
    expressions, head and shoulders."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 320, 64)
    ctx = cairo.Context(surface)
    for e in range(3):
        ctx.save()
        ctx.rectangle(64 * e, 0, 64, 64)
        ctx.clip()
        # Aki's ribbon reaches right: she sits a little to the left so that it stays inside.
        shift = 8 if who == "aki" else 0
        ctx.translate(64 * e + 32 - shift, 34)
        ctx.scale(0.42, 0.42)
        ctx.translate(-110, -122)
        if who == "aki":
            shape(ctx, [(54, 112), (166, 112), (184, 300), (36, 300)], AKI_HAIR)
        head(ctx, who, e)
        ctx.restore()
    return surface


def place_person(ctx, who, expr, x, y, scale, shade=None):
    """The figure with its top left at (x, y), drawn at SCALE; SHADE (colour, alpha) lays the
    place's light over it."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.push_group()
    person(ctx, who, expr)
    if shade:
        ctx.set_operator(cairo.OPERATOR_ATOP)
        rgb(ctx, shade[0], shade[1])
        ctx.paint()
    ctx.pop_group_to_source()
    ctx.paint()
    ctx.restore()
