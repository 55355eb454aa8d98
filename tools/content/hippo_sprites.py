#!/usr/bin/env python3
"""Draws the hippo picture layers resources/HIPPO/<layer>/<value>.png and the currency icons
resources/ICON/VXT.png, resources/ICON/USDC.png and resources/ICON/ETH.png (the chain's own coin).

A hippo picture is 13 layers stacked in order (1 at the back, 13 in front), every layer a
320 x 320 picture with transparency, so that any choice of one value per layer composes one
front-facing cartoon hippo. The layer code of a hippo is 26 hexadecimal characters: the pair at
characters 2i, 2i+1 is the value of layer i + 1 (for example "01" "0a" ...).

Values per layer (LAYERS below is the one table, written beside the art as
resources/HIPPO/Layers.json; the service hands out only these and draws its pictures from them):

  layer  what                          values
  1      background                    1 .. 8
  2      ears (behind the head)        1 .. 6
  3      body, head and muzzle         1 .. 8
  4      belly and markings            0 .. 5   (0: none)
  5      nostrils                      1 .. 4
  6      eyes                          1 .. 8
  7      mouth                         1 .. 6
  8      cheeks                        0 .. 4   (0: none)
  9      neck wear                     0 .. 5   (0: none)
  10     eyewear                       0 .. 4   (0: none)
  11     hat                           0 .. 7   (0: none)
  12     held item                     0 .. 4   (0: none)
  13     frame                         0 .. 3   (0: none)

Layers 1, 2, 3, 5, 6 and 7 always draw something, so every code shows a hippo with ears,
eyes, nostrils and a mouth on a background. Pure Python (no imaging library): shapes are
signed-distance functions (lib/pictures.py), anti-aliased over one pixel and composited 'over'
into RGBA. Run from the repository root: python3 tools/content/hippo_sprites.py"""
import math
import os

from lib import writing
from lib.pictures import (INK, Canvas, arc, box, circle, clip, cut, ellipse, grow, polygon, segment, shade, star,
                          union)

RES = writing.RESOURCES
N = 320


def mirror(fn):
    """Draws fn(x_offset_sign) for the left (-1) and right (+1) side."""
    for s in (-1, 1):
        fn(s)


# ---- the hippo's geometry (one place, every layer draws against it) -----------------------

CX = 160
HEAD = (CX, 132, 84, 74)       # upper head ellipse
MUZZLE = (CX, 196, 104, 60)    # the wide muzzle
BODY = (CX, 318, 122, 96)      # shoulders and chest, cut by the bottom edge
EYE_Y, EYE_DX = 112, 38
EAR_Y, EAR_DX = 74, 66
NOSE_Y, NOSE_DX = 180, 34
MOUTH_Y = 222
NECK_Y = 258


def silhouette(pad=0):
    return union(ellipse(BODY[0], BODY[1], BODY[2] + pad, BODY[3] + pad),
                 ellipse(HEAD[0], HEAD[1], HEAD[2] + pad, HEAD[3] + pad),
                 ellipse(MUZZLE[0], MUZZLE[1], MUZZLE[2] + pad, MUZZLE[3] + pad),
                 ellipse(CX - 108, 292, 30 + pad, 44 + pad, 20), ellipse(CX + 108, 292, 30 + pad, 44 + pad, -20))


SKINS = ["#9D8CB8", "#F4A3B8", "#6FA8DC", "#7ED6A5", "#F5A65B", "#F2C94C", "#B39DDB", "#7C7F99"]


# ---- layers -----------------------------------------------------------------------------

def background(c, v):
    tops = ["#FFE8A3", "#BDE7FF", "#FFD1DC", "#C9F2D0", "#E3D5FF", "#FFD8B0", "#B8F0EC", "#2E3356"]
    col = tops[v - 1]
    c.fill(box(N / 2, N / 2, N, N, 36), shade(col, 0.9))
    c.fill(box(N / 2, N / 2 - 8, N - 16, N - 28, 30), col)
    # a few soft dots or rays, one motif per background
    motif = v % 4
    if motif == 0:
        for i in range(7):
            c.fill(star(40 + i * 41, 40 + (i * 53) % 120, 9), "#FFFFFF", 0.8)
    elif motif == 1:
        for i in range(6):
            c.fill(circle(30 + i * 52, 60 + (i % 2) * 40, 16), "#FFFFFF", 0.35)
    elif motif == 2:
        inner = box(N / 2, N / 2 - 8, N - 16, N - 28, 30)
        for i in range(12):
            a = math.radians(i * 30)
            c.fill(clip(polygon([(160, 150), (160 + 300 * math.cos(a - 0.12), 150 + 300 * math.sin(a - 0.12)),
                                 (160 + 300 * math.cos(a + 0.12), 150 + 300 * math.sin(a + 0.12))]), inner),
                   "#FFFFFF", 0.18)
    else:
        c.fill(ellipse(160, 300, 170, 70), shade(col, 0.8), 0.6)


def ears(c, v):
    styles = [  # (outer colour, inner colour, rx, ry, tilt, extra)
        ("#8C7BA6", "#F2A7BE", 22, 26, -20, None), ("#E58FA8", "#FFD3DF", 20, 30, -30, None),
        ("#5E93C7", "#F2A7BE", 26, 22, -10, None), ("#6BBF90", "#F7E08A", 20, 28, -25, "notch"),
        ("#D98E4E", "#FFD5B0", 18, 34, -35, None), ("#6C6F88", "#F2A7BE", 24, 24, 0, "ring")]
    outer, inner, rx, ry, tilt, extra = styles[v - 1]

    def one(s):
        x = CX + s * EAR_DX
        shape = ellipse(x, EAR_Y, rx, ry, tilt * s)
        if extra == "notch":
            shape = cut(shape, circle(x + s * rx * 0.9, EAR_Y - ry * 0.7, 8))
        c.outlined(shape, outer)
        c.fill(ellipse(x + s * 2, EAR_Y + 3, rx * 0.55, ry * 0.6, tilt * s), inner)
        if extra == "ring":
            c.fill(arc(x + s * rx * 0.8, EAR_Y + ry * 0.4, 7, 0, 360, 3), "#FFD23F")

    mirror(one)


def body(c, v):
    skin = SKINS[v - 1]
    c.fill(silhouette(5), INK)
    c.fill(silhouette(), skin)
    # the muzzle a little lighter, with a soft line where it meets the head
    c.fill(ellipse(*MUZZLE), shade(skin, 1.12))
    c.fill(clip(grow(ellipse(*MUZZLE), 2), cut(ellipse(*HEAD), ellipse(*MUZZLE))), shade(skin, 0.75))
    # a highlight on the crown
    c.fill(ellipse(CX - 30, HEAD[1] - 44, 22, 10, -20), "#FFFFFF", 0.35)


def belly(c, v):
    if v == 0:
        return
    body_clip = ellipse(BODY[0], BODY[1], BODY[2], BODY[3])
    if v == 1:
        c.fill(ellipse(CX, 318, 70, 60), "#FFFFFF", 0.45)
    elif v == 2:
        for (x, y, r) in [(92, 290, 10), (228, 300, 12), (120, 312, 7), (205, 270, 8), (70, 315, 8)]:
            c.fill(clip(circle(x, y, r), body_clip), INK, 0.25)
    elif v == 3:
        for i in range(4):
            c.fill(clip(segment(70 + i * 60, 262, 50 + i * 60, 330, 7), body_clip), INK, 0.22)
    elif v == 4:
        c.fill(clip(star(CX, 300, 26), body_clip), "#FFD23F")
    else:
        c.fill(clip(ellipse(CX, 305, 52, 44), body_clip), "#FFFFFF", 0.4)
        c.fill(clip(polygon([(CX - 18, 290), (CX + 18, 290), (CX, 315)]), body_clip), "#FF6B8B")


def nostrils(c, v):
    def one(s):
        x = CX + s * NOSE_DX
        if v == 1:
            c.fill(ellipse(x, NOSE_Y, 9, 12, s * 15), INK)
        elif v == 2:
            c.fill(ellipse(x, NOSE_Y, 12, 8), INK)
        elif v == 3:
            c.fill(ellipse(x, NOSE_Y - 4, 16, 14), "#000000", 0.12)
            c.fill(ellipse(x, NOSE_Y, 7, 10, s * 20), INK)
        else:
            c.fill(circle(x, NOSE_Y, 7), INK)
            c.fill(circle(x - 2, NOSE_Y - 2, 2.2), "#FFFFFF", 0.7)

    mirror(one)


def eyes(c, v):
    def one(s):
        x = CX + s * EYE_DX
        if v in (1, 2, 3, 4):
            iris = ["#2A2140", "#3D8BFF", "#2ECC71", "#8E5CFF"][v - 1]
            c.outlined(circle(x, EYE_Y, 19), "#FFFFFF", 3)
            c.fill(circle(x + s * 2, EYE_Y + 3, 10), iris)
            c.fill(circle(x + s * 2, EYE_Y + 3, 5), INK)
            c.fill(circle(x - 3, EYE_Y - 3, 3.5), "#FFFFFF")
        elif v == 5:  # happy arcs
            c.fill(arc(x, EYE_Y + 6, 14, 200, 340, 6), INK)
        elif v == 6:  # sleepy lids
            c.outlined(circle(x, EYE_Y, 18), "#FFFFFF", 3)
            c.fill(circle(x, EYE_Y + 5, 8), INK)
            c.fill(clip(circle(x, EYE_Y, 18), box(x, EYE_Y - 12, 44, 24)), INK, 0.55)
            c.fill(segment(x - 18, EYE_Y, x + 18, EYE_Y, 2.5), INK)
        elif v == 7:  # sparkling
            c.outlined(circle(x, EYE_Y, 20), "#FFFFFF", 3)
            c.fill(star(x, EYE_Y + 2, 13, 4, 0.4), "#FF5FA2")
        else:  # winking on the right
            if s > 0:
                c.fill(arc(x, EYE_Y + 10, 14, 210, 330, 6), INK)
            else:
                c.outlined(circle(x, EYE_Y, 18), "#FFFFFF", 3)
                c.fill(circle(x, EYE_Y + 3, 8), INK)
                c.fill(circle(x - 3, EYE_Y - 2, 3), "#FFFFFF")

    mirror(one)


def mouth(c, v):
    if v == 1:  # smile
        c.fill(arc(CX, MOUTH_Y - 26, 40, 30, 150, 6), INK)
    elif v == 2:  # two teeth
        c.fill(arc(CX, MOUTH_Y - 30, 46, 25, 155, 6), INK)
        mirror(lambda s: c.outlined(box(CX + s * 12, MOUTH_Y + 18, 16, 18, 3), "#FFFFFF", 3))
    elif v == 3:  # open, with a tongue
        m = ellipse(CX, MOUTH_Y + 6, 30, 18)
        c.outlined(m, "#7A1F3D", 3)
        c.fill(clip(ellipse(CX, MOUTH_Y + 18, 18, 12), m), "#FF6B8B")
    elif v == 4:  # wide grin
        m = polygon([(CX - 50, MOUTH_Y - 6), (CX + 50, MOUTH_Y - 6), (CX + 30, MOUTH_Y + 20), (CX - 30, MOUTH_Y + 20)])
        c.outlined(m, "#FFFFFF", 4)
        c.fill(segment(CX - 44, MOUTH_Y + 4, CX + 44, MOUTH_Y + 4, 1.5), INK, 0.6)
    elif v == 5:  # surprised
        c.outlined(ellipse(CX, MOUTH_Y + 4, 13, 16), "#7A1F3D", 3)
    else:  # little tusks
        c.fill(arc(CX, MOUTH_Y - 20, 36, 35, 145, 6), INK)
        mirror(lambda s: c.outlined(polygon([(CX + s * 26, MOUTH_Y + 2), (CX + s * 38, MOUTH_Y + 2),
                                             (CX + s * 31, MOUTH_Y - 18)]), "#FFFBEA", 2))


def cheeks(c, v):
    if v == 0:
        return

    def one(s):
        x = CX + s * 78
        if v == 1:
            c.fill(ellipse(x, 208, 18, 11), "#FF5F8F", 0.45)
        elif v == 2:
            for dx, dy in ((-6, -3), (5, -5), (0, 5)):
                c.fill(circle(x + dx, 206 + dy, 2.6), "#8A4B2A", 0.8)
        elif v == 3:
            c.fill(star(x, 206, 10), "#FFD23F")
        else:
            c.fill(ellipse(x, 208, 16, 10), "#FF8A3D", 0.5)
            c.fill(segment(x - 8, 204, x - 2, 212, 1.5), "#FFFFFF", 0.8)
            c.fill(segment(x + 2, 204, x + 8, 212, 1.5), "#FFFFFF", 0.8)

    mirror(one)


def neck(c, v):
    if v == 0:
        return
    if v == 1:  # bow tie
        mirror(lambda s: c.outlined(polygon([(CX, NECK_Y), (CX + s * 36, NECK_Y - 18), (CX + s * 36, NECK_Y + 18)]),
                                    "#FF4757", 3))
        c.outlined(circle(CX, NECK_Y, 9), "#FF4757", 3)
    elif v == 2:  # scarf
        c.outlined(box(CX, NECK_Y, 200, 26, 13), "#3D8BFF", 3)
        c.outlined(box(CX + 60, NECK_Y + 30, 24, 46, 8, -12), "#3D8BFF", 3)
        for i in range(5):
            c.fill(segment(CX - 80 + i * 40, NECK_Y - 12, CX - 70 + i * 40, NECK_Y + 12, 3), "#FFFFFF", 0.6)
    elif v == 3:  # gold chain with a coin
        c.fill(arc(CX, NECK_Y - 40, 70, 30, 150, 6), "#F2B51D")
        c.outlined(circle(CX, NECK_Y + 22, 18), "#FFD23F", 3)
        c.fill(polygon([(CX - 8, NECK_Y + 12), (CX + 8, NECK_Y + 12), (CX, NECK_Y + 32)]), "#B8860B")
    elif v == 4:  # collar with a bell
        c.outlined(box(CX, NECK_Y, 190, 18, 9), "#8E5CFF", 3)
        c.outlined(circle(CX, NECK_Y + 18, 12), "#FFD23F", 3)
        c.fill(segment(CX - 6, NECK_Y + 20, CX + 6, NECK_Y + 20, 2), INK)
    else:  # flower lei
        for i in range(9):
            a = math.radians(20 + i * 17.5)
            x, y = CX + 92 * math.cos(a), NECK_Y - 40 + 60 * math.sin(a)
            c.outlined(circle(x, y, 11), ["#FF5FA2", "#FFD23F", "#FFFFFF"][i % 3], 2)


def eyewear(c, v):
    if v == 0:
        return
    if v == 1:  # sunglasses
        mirror(lambda s: c.outlined(box(CX + s * EYE_DX, EYE_Y + 2, 50, 34, 12), "#1B1B2F", 3))
        c.fill(segment(CX - 12, EYE_Y - 4, CX + 12, EYE_Y - 4, 3), INK)
        mirror(lambda s: c.fill(segment(CX + s * EYE_DX - 14, EYE_Y - 6, CX + s * EYE_DX - 4, EYE_Y - 10, 2.5),
                                "#FFFFFF", 0.6))
    elif v == 2:  # round glasses
        mirror(lambda s: c.fill(arc(CX + s * EYE_DX, EYE_Y, 24, 0, 360, 5, 24), "#8A4B2A"))
        c.fill(segment(CX - 14, EYE_Y - 2, CX + 14, EYE_Y - 2, 2.5), "#8A4B2A")
    elif v == 3:  # monocle on the right
        x = CX + EYE_DX
        c.fill(circle(x, EYE_Y, 23), "#BDE7FF", 0.25)
        c.fill(arc(x, EYE_Y, 23, 0, 360, 5, 24), "#F2B51D")
        c.fill(segment(x + 16, EYE_Y + 18, x + 30, EYE_Y + 70, 1.5), "#F2B51D")
    else:  # visor
        c.outlined(box(CX, EYE_Y, 150, 30, 15), "#3FE0FF", 3)
        c.fill(box(CX - 30, EYE_Y - 6, 60, 6, 3), "#FFFFFF", 0.6)


def hat(c, v):
    if v == 0:
        return
    top = HEAD[1] - HEAD[3]  # the crown of the head
    if v == 1:  # cap
        c.outlined(clip(circle(CX, top + 22, 52), box(CX, top - 2, 120, 50)), "#FF4757", 4)
        c.outlined(box(CX + 48, top + 18, 70, 14, 7, -6), "#D63040", 3)
        c.fill(circle(CX, top - 28, 6), "#FFFFFF")
    elif v == 2:  # crown
        c.outlined(polygon([(CX - 48, top + 16), (CX - 48, top - 30), (CX - 24, top - 8), (CX, top - 40),
                            (CX + 24, top - 8), (CX + 48, top - 30), (CX + 48, top + 16)]), "#FFD23F", 4)
        for dx in (-24, 0, 24):
            c.fill(circle(CX + dx, top + 4, 5), "#FF4757")
    elif v == 3:  # top hat
        c.outlined(box(CX, top + 10, 130, 14, 7), "#2A2F4A", 4)
        c.outlined(box(CX, top - 30, 84, 76, 6), "#2A2F4A", 4)
        c.fill(box(CX, top - 4, 84, 12), "#FF5FA2")
    elif v == 4:  # beanie
        c.outlined(clip(circle(CX, top + 20, 56), box(CX, top - 8, 130, 60)), "#2ECC71", 4)
        c.outlined(box(CX, top + 16, 118, 18, 9), "#27AE60", 3)
        c.outlined(circle(CX, top - 38, 12), "#FFFFFF", 3)
    elif v == 5:  # party hat
        c.outlined(polygon([(CX - 36, top + 14), (CX + 36, top + 14), (CX + 6, top - 42)]), "#8E5CFF", 4)
        for i in range(3):
            c.fill(circle(CX - 12 + i * 12, top + 2 - i * 14, 5), "#FFD23F")
        c.outlined(star(CX + 6, top - 44, 10), "#FFD23F", 2)
    elif v == 6:  # cowboy hat
        c.outlined(ellipse(CX, top + 10, 96, 16), "#A0522D", 4)
        c.outlined(box(CX, top - 16, 80, 50, 18), "#A0522D", 4)
        c.fill(box(CX, top + 2, 80, 8), "#5C2E12")
    else:  # halo
        c.fill(arc(CX, top - 10, 38, 0, 360, 8, 32), "#FFE066")
        c.fill(arc(CX, top - 10, 38, 0, 360, 3, 32), "#FFFFFF", 0.8)


def held(c, v):
    if v == 0:
        return
    x, y = CX + 112, 280
    if v == 1:  # a VXT coin
        c.outlined(circle(x, y - 10, 26), "#FFD23F", 4)
        c.fill(polygon([(x - 12, y - 24), (x - 4, y - 24), (x, y - 8), (x + 4, y - 24), (x + 12, y - 24),
                        (x + 3, y + 4), (x - 3, y + 4)]), "#B8860B")
    elif v == 2:  # a flag
        c.fill(segment(x, y + 20, x, y - 80, 3), "#5C2E12")
        c.outlined(polygon([(x + 2, y - 80), (x + 48, y - 66), (x + 2, y - 52)]), "#2ECC71", 3)
    elif v == 3:  # ice cream
        c.outlined(polygon([(x - 16, y - 20), (x + 16, y - 20), (x, y + 20)]), "#F5A65B", 3)
        c.outlined(circle(x, y - 30, 18), "#FF9FC0", 3)
        c.fill(circle(x + 4, y - 50, 5), "#FF4757")
    else:  # a balloon
        c.fill(segment(x, y + 20, x + 10, y - 50, 1.5), INK)
        c.outlined(ellipse(x + 12, y - 78, 24, 30), "#3FE0FF", 3)
        c.fill(ellipse(x + 4, y - 88, 6, 10, 20), "#FFFFFF", 0.6)


def frame(c, v):
    if v == 0:
        return
    col = ["#FFD23F", "#C8CBD9", "#FF5FA2"][v - 1]
    ring = cut(box(N / 2, N / 2, N, N, 36), box(N / 2, N / 2, N - 20, N - 20, 28))
    c.fill(ring, col)
    c.fill(cut(box(N / 2, N / 2, N - 16, N - 16, 30), box(N / 2, N / 2, N - 20, N - 20, 28)), shade(col, 0.7))
    for (x, y) in ((26, 26), (N - 26, 26), (26, N - 26), (N - 26, N - 26)):
        c.outlined(star(x, y, 14), "#FFFFFF", 2, shade(col, 0.6))


# (folder, first value, last value, drawer); the one table of what exists
LAYERS = [
    (1, 1, 8, background), (2, 1, 6, ears), (3, 1, 8, body), (4, 0, 5, belly), (5, 1, 4, nostrils),
    (6, 1, 8, eyes), (7, 1, 6, mouth), (8, 0, 4, cheeks), (9, 0, 5, neck), (10, 0, 4, eyewear),
    (11, 0, 7, hat), (12, 0, 4, held), (13, 0, 3, frame),
]


# ---- currency icons ---------------------------------------------------------------------

def vxt_icon():
    c = Canvas(128)
    c.fill(circle(64, 64, 62), "#B8860B")
    c.fill(circle(64, 62, 58), "#FFD23F")
    c.fill(arc(64, 62, 46, 0, 360, 4, 32), "#F2B51D")
    c.fill(polygon([(34, 34), (50, 34), (64, 70), (78, 34), (94, 34), (72, 94), (56, 94)]), "#8A5A00")
    c.fill(ellipse(44, 36, 14, 6, -30), "#FFFFFF", 0.5)
    return c


def usdc_icon():
    c = Canvas(128)
    c.fill(circle(64, 64, 62), "#1F5FBF")
    c.fill(circle(64, 62, 58), "#2F80ED")
    c.fill(arc(64, 62, 46, 130, 230, 6), "#FFFFFF")
    c.fill(arc(64, 62, 46, -50, 50, 6), "#FFFFFF")
    # the dollar sign: two half-rings and a bar
    c.fill(arc(64, 50, 13, 90, 360, 7), "#FFFFFF")
    c.fill(arc(64, 75, 13, -90, 180, 7), "#FFFFFF")
    c.fill(segment(64, 28, 64, 96, 3.5), "#FFFFFF")
    return c


def eth_icon():
    # The chain's own coin: a faceted diamond, lit from the top left, on a slate coin.
    c = Canvas(128)
    c.fill(circle(64, 64, 62), "#3C426E")
    c.fill(circle(64, 62, 58), "#627EEA")
    c.fill(arc(64, 62, 46, 0, 360, 4, 32), "#5470D8")
    c.fill(polygon([(64, 18), (94, 66), (64, 82), (34, 66)]), "#FFFFFF")
    c.fill(polygon([(64, 18), (94, 66), (64, 82)]), "#C9D2F7")
    c.fill(polygon([(64, 88), (94, 72), (64, 110), (34, 72)]), "#F0F2FF")
    c.fill(polygon([(64, 88), (94, 72), (64, 110)]), "#B4C0F2")
    c.fill(ellipse(44, 36, 14, 6, -30), "#FFFFFF", 0.4)
    return c


def preview(path, codes):
    """One picture of several whole hippos side by side, drawn straight from the layer table."""
    cols = 4
    rows = (len(codes) + cols - 1) // cols
    sheet = Canvas(N * cols) if rows <= cols else None
    for k, code in enumerate(codes):
        c = Canvas(N)
        for (folder, lo, hi, draw), v in zip(LAYERS, code):
            draw(c, v)
        ox, oy = (k % cols) * N, (k // cols) * N
        for y in range(N):
            for x in range(N):
                i, j = (y * N + x) * 4, ((oy + y) * sheet.w + ox + x) * 4
                sheet.px[j:j + 4] = c.px[i:i + 4]
    sheet.png(path)


def main():
    import sys
    if len(sys.argv) > 3 and sys.argv[1] == "--compose":
        # One whole hippo of a layer code, as a downloaded hippo picture would show it.
        code = sys.argv[2]
        c = Canvas(N)
        for i, (folder, lo, hi, draw) in enumerate(LAYERS):
            draw(c, int(code[2 * i:2 * i + 2], 16))
        c.png(sys.argv[3])
        return
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        import random
        rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
        codes = [[rnd.randint(lo, hi) for (_, lo, hi, _) in LAYERS] for _ in range(8)]
        codes[0] = [lo for (_, lo, hi, _) in LAYERS]
        codes[1] = [hi for (_, lo, hi, _) in LAYERS]
        preview(sys.argv[2], codes)
        return
    for folder, lo, hi, draw in LAYERS:
        d = os.path.join(RES, "HIPPO", str(folder))
        for v in range(lo, hi + 1):
            c = Canvas(N)
            draw(c, v)
            c.png(os.path.join(d, "%d.png" % v))
        writing.prune(d, ".png")
    # The table beside the art, for everything else that reads layer codes (the NFT service
    # draws its hippo pictures from it and from this art).
    writing.write_json(os.path.join(RES, "HIPPO", "Layers.json"), {
        "code": "13 hexadecimal pairs: characters 2i and 2i+1 are the value of layer i + 1, whose picture is "
                "HIPPO/<layer>/<value>.png; layer 1 is at the back, a value without a picture draws nothing",
        "layers": [{"layer": folder, "what": draw.__name__, "first": lo, "last": hi}
                   for folder, lo, hi, draw in LAYERS]})
    vxt_icon().png(os.path.join(RES, "ICON", "VXT.png"))
    usdc_icon().png(os.path.join(RES, "ICON", "USDC.png"))
    eth_icon().png(os.path.join(RES, "ICON", "ETH.png"))


if __name__ == "__main__":
    writing.run(main)
