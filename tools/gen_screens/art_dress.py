"""Dress-up items: 14 stickers, 6 outfits for each of the four pets, 11 collars, and the
picker icons of all of them.

Outfits replace the picture of the pets' "dress" bone: each is 220 x 170, a coat seen from
the side (neck at the left, tail end at the right), centred on the bone. Stickers are
234 x 160 with the art in the middle. Collars are 160 x 80, a band with its charm at the
bottom centre.
"""
import math

from svglib import (bone, circle, cloud, cross, doc, ellipse, g, heart, line, n, path, paw, poly,
                    rect, shine, star, star_pts, tr)

DW, DH = 234, 160


def sticker(i):
    cx, cy = DW / 2, DH / 2
    if i == 0:  # crown
        s = path("M62,120 L52,46 L88,80 L117,30 L146,80 L182,46 L172,120 Z", "sun", "outline", 8)
        s += rect(60, 110, 114, 22, 8, "orange", "outline", 6)
        for x, c in ((88, "red"), (117, "sky_deep"), (146, "grass")):
            s += circle(x, 121, 7, c, "outline", 3)
        s += circle(117, 30, 9, "pink", "outline", 4)
        s += shine(80, 70, 6, 16, -20)
    elif i == 1:  # party hat
        s = poly([(117, 14), (70, 140), (164, 140)], "sky_deep", "outline", 8)
        s += path("M96,76 L136,84 M84,108 L150,118", None, "sun", 10)
        s += circle(117, 14, 13, "pink", "outline", 5)
        s += ellipse(117, 142, 52, 10, "white", "outline", 6)
    elif i == 2:  # sunglasses
        s = path("M40,60 L194,60", None, "outline", 12)
        for x in (78, 156):
            s += rect(x - 40, 50, 80, 56, 24, "charcoal", "outline", 8)
            s += shine(x - 16, 66, 14, 6, -20, 0.6)
        s += path("M38,62 L14,52 M196,62 L220,52", None, "outline", 10)
    elif i == 3:  # red bow
        s = poly([(117, 80), (46, 34), (40, 126)], "red", "outline", 8)
        s += poly([(117, 80), (188, 34), (194, 126)], "red", "outline", 8)
        s += circle(117, 80, 22, "coral", "outline", 7)
        s += shine(70, 60, 10, 6, 30)
    elif i == 4:  # flower
        for k in range(6):
            a = math.radians(k * 60)
            s = s if k else ""
            s += circle(cx + 36 * math.cos(a), cy + 36 * math.sin(a), 28, "pink", "outline", 6)
        s += circle(cx, cy, 26, "sun", "outline", 6)
    elif i == 5:
        s = star(cx, cy + 4, 70, "sun", "outline", 8) + shine(cx - 18, cy - 14, 12, 6, -30)
    elif i == 6:
        s = heart(cx, cy - 4, 50, "red", "outline", 8) + shine(cx - 30, cy - 26, 12, 7, -40)
    elif i == 7:  # bow tie
        s = poly([(117, 80), (50, 40), (50, 120)], "purple", "outline", 8)
        s += poly([(117, 80), (184, 40), (184, 120)], "purple", "outline", 8)
        for x, y in ((72, 64), (72, 98), (160, 64), (160, 98)):
            s += circle(x, y, 7, "sun", None, 0)
        s += rect(100, 64, 34, 32, 10, "lavender", "outline", 6)
    elif i == 8:  # cap
        s = path("M56,110 Q56,34 122,34 Q182,34 182,110 Z", "grass", "outline", 8)
        s += path("M150,104 L222,112 Q226,126 208,128 L120,124 Z", "grass", "outline", 8)
        s += circle(120, 36, 9, "sun", "outline", 4) + paw(118, 78, 16, "white", "outline", 3)
    elif i == 9:  # balloon
        s = path("M117,112 Q110,140 124,156", None, "outline", 4)
        s += ellipse(117, 62, 46, 56, "coral", "outline", 8) + poly([(108, 118), (126, 118), (117, 108)], "coral", "outline", 5)
        s += shine(98, 40, 10, 18, 20)
    elif i == 10:  # butterfly
        s = ""
        for sgn in (-1, 1):
            s += ellipse(117 + sgn * 44, 58, 42, 36, "lavender", "outline", 7)
            s += ellipse(117 + sgn * 36, 108, 30, 26, "pink", "outline", 7)
            s += circle(117 + sgn * 48, 56, 12, "white", None, 0, 0.6)
        s += ellipse(117, 84, 10, 46, "outline", None, 0)
        s += path("M112,40 Q100,18 90,14 M122,40 Q134,18 144,14", None, "outline", 5)
    elif i == 11:  # rainbow
        s = ""
        for r, c in ((96, "red"), (80, "orange"), (64, "sun"), (48, "grass"), (32, "sky_deep")):
            s += path("M%s,140 A%d,%d 0 0 1 %s,140" % (n(117 - r), r, r, n(117 + r)), None, c, 16)
        s = path("M21,140 A96,96 0 0 1 213,140", None, "outline", 22) + s
        s += cloud(40, 138, 18, "white", "outline", 5) + cloud(196, 138, 18, "white", "outline", 5)
    elif i == 12:
        s = bone(cx, cy, 140, 40, "bone", "outline", 6, -12)
    else:  # medal
        s = poly([(96, 10), (117, 70), (138, 10)], "sky_deep", "outline", 6)
        s += circle(117, 96, 46, "sun", "outline", 8) + star(117, 98, 26, "orange", "outline", 4)
        s += shine(98, 78, 10, 6, -30)
    return doc(DW, DH, s)


# ---- outfits ----------------------------------------------------------------
OW, OH = 220, 170
COAT = ("M34,36 Q70,20 110,26 Q160,20 196,40 Q214,70 206,112 Q196,146 160,150 L60,150 "
        "Q24,146 16,112 Q8,70 34,36 Z")

# each outfit: (main colour, trim colour, pattern)
OUTFITS = [
    ("red", "sun", "star"),
    ("sky_deep", "white", "stripes"),
    ("pink", "white", "dots"),
    ("purple", "sun", "bolt"),
    ("mint", "sun", "buttons"),
    ("sun", "coral", "heart"),
]
# every pet gets the six outfits in its own order, so each pet's wardrobe looks its own
ORDER = {"clothes1": [0, 1, 4, 3, 5, 2], "clothes2": [1, 4, 0, 5, 3, 2],
         "clothes3": [2, 5, 3, 0, 1, 4], "clothes4": [5, 2, 1, 4, 0, 3]}


def outfit_art(k, collar_colour):
    main, trim, pat = OUTFITS[k]
    s = ellipse(112, 160, 90, 8, "shadow", None, 0)
    s += path(COAT, main, "outline", 8)
    s += "<clipPath id='c%d'><path d='%s'/></clipPath>" % (k, COAT)
    inner = ""
    if pat == "stripes":
        for y in range(44, 150, 26):
            inner += rect(0, y, OW, 11, 0, trim, None, 0)
    elif pat == "dots":
        for y in range(44, 150, 30):
            for x in range(30 + (y // 30 % 2) * 15, 210, 30):
                inner += circle(x, y, 7, trim, None, 0)
    elif pat == "star":
        inner += star(110, 90, 36, trim, "outline", 6)
    elif pat == "bolt":
        inner += poly([(120, 40), (86, 96), (112, 96), (98, 144), (140, 82), (114, 82), (130, 40)], trim, "outline", 6)
    elif pat == "buttons":
        inner += line(60, 34, 60, 150, "outline", 5)
        for y in (60, 92, 124):
            inner += circle(78, y, 8, trim, "outline", 4)
    elif pat == "heart":
        inner += heart(110, 88, 30, trim, "outline", 6)
    s += "<g clip-path='url(#c%d)'>%s</g>" % (k, inner)
    s += path(COAT, None, "outline", 8)
    s += path("M34,36 Q22,80 34,124", None, collar_colour, 14)
    s += path("M34,36 Q22,80 34,124", None, "outline", 3)
    s += shine(80, 46, 36, 8, -6, 0.35)
    return s


def outfit(k):
    return doc(OW, OH, outfit_art(k, OUTFITS[k][1]))


# ---- collars ----------------------------------------------------------------
CW, CH = 160, 80
COLLARS = [
    ("red", "sun", "bell"), ("sky_deep", "sun", "bone"), ("pink", "white", "heart"), ("purple", "sun", "star"),
    ("mint", "coral", "tag"), ("orange", "white", "paw"), ("grass", "sun", "bell"), ("coral", "sky", "star"),
    ("lavender", "pink", "bow"), ("sun", "red", "heart"), ("charcoal", "sun", "studs"),
]


def collar_art(i):
    band, charm_c, charm = COLLARS[i]
    s = path("M10,20 Q80,56 150,20", None, "outline", 28)
    s += path("M10,20 Q80,56 150,20", None, band, 18)
    s += path("M14,16 Q80,48 146,16", None, "white", 4, 0.4)
    cx, cy = 80, 56
    if charm == "bell":
        s += circle(cx, cy, 15, charm_c, "outline", 5) + line(cx - 8, cy + 2, cx + 8, cy + 2, "outline", 3) + circle(cx, cy + 8, 3, "outline", None, 0)
    elif charm == "bone":
        s += bone(cx, cy, 34, 12, "bone", "outline", 3)
    elif charm == "heart":
        s += heart(cx, cy - 2, 14, charm_c, "outline", 4)
    elif charm == "star":
        s += star(cx, cy, 18, charm_c, "outline", 4)
    elif charm == "tag":
        s += circle(cx, cy, 15, charm_c, "outline", 5) + cross(cx, cy, 7, "white", None, 0)
    elif charm == "paw":
        s += circle(cx, cy, 16, charm_c, "outline", 5) + paw(cx, cy + 1, 9, "brown", None, 0)
    elif charm == "bow":
        s += poly([(cx, cy), (cx - 24, cy - 14), (cx - 24, cy + 14)], charm_c, "outline", 4)
        s += poly([(cx, cy), (cx + 24, cy - 14), (cx + 24, cy + 14)], charm_c, "outline", 4) + circle(cx, cy, 6, charm_c, "outline", 4)
    elif charm == "studs":
        for t in (0.15, 0.32, 0.5, 0.68, 0.85):
            x = 10 + 140 * t
            y = 20 + 36 * 4 * t * (1 - t)
            s += circle(x, y, 5, charm_c, "outline", 3)
    return s


def collar(i):
    return doc(CW, CH, collar_art(i))


def icon_tile(w, h, art, aw, ah, colour="white", pad=26):
    """Picker icon: the item scaled into a rounded tile."""
    s = rect(6, 8, w - 10, h - 10, 20, "shadow", None, 0)
    s += rect(4, 4, w - 10, h - 10, 20, colour, "outline", 6)
    sc = min((w - pad) / aw, (h - pad) / ah)
    ox = (w - 6 - aw * sc) / 2 + 1
    oy = (h - 6 - ah * sc) / 2 + 1
    inner = art.split(">", 1)[1].rsplit("</svg>", 1)[0]
    s += g(inner, "translate(%s %s) scale(%s)" % (n(ox), n(oy), n(sc)))
    return doc(w, h, s)


TILE_COLOURS = ["cream", "white"]


def pictures():
    P = []
    for i in range(14):
        svg = sticker(i)
        P.append(("decoration/%d.png" % i, DW, DH, svg))
        P.append(("decoration/icon/%d.png" % i, 100, 88, icon_tile(100, 88, svg, DW, DH, "cream")))
    for cat, order in sorted(ORDER.items()):
        for idx, k in enumerate(order):
            svg = outfit(k)
            P.append(("%s/%d.png" % (cat, idx), OW, OH, svg))
            P.append(("%s/icon/%d.png" % (cat, idx), 100, 88, icon_tile(100, 88, svg, OW, OH, "white")))
    for i in range(11):
        svg = collar(i)
        P.append(("content/necklet/necklet_%d.png" % i, CW, CH, svg))
        P.append(("content/necklet/icon/necklet_%d.png" % i, 80, 80, icon_tile(80, 80, svg, CW, CH, "cream", 16)))
    return P
