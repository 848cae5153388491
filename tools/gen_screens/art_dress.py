"""Dress-up items: 14 stickers, 6 outfits for each of the four pets, 11 collars, and the
picker icons of all of them.

Outfits replace the picture of the pets' "dress" bone: each is drawn on that pet's outfit
canvas (CANVAS), a coat seen from the side with its collar at the left, under the head. Stickers are
234 x 160 with the art in the middle. Collars are 160 x 80, a band with its charm at the
bottom centre.
"""
import math

from svgkit import (OUT as OUT_C, bone, circle, cloud, cross, doc, ellipse, g, heart, line, n, path, paw, poly,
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
# Each pet's outfit canvas: the torso's box plus 14 px on every side (the pets' own default
# outfit uses the same canvas, so the picture lines up with the "dress" bone). Pets face
# left: the collar of the coat is at the left end, under the head.
CANVAS = {  # category: canvas w, h, torso corner radius
    "clothes1": (412, 228, 95), "clothes2": (312, 192, 78),
    "clothes3": (328, 184, 74), "clothes4": (348, 200, 82),
}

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


def outfit_art(cat, k):
    W, H, R = CANVAS[cat]
    main, trim, pat = OUTFITS[k]
    x0, y0, w, h = 14, 14, W - 28, H - 28
    # the coat covers the back two thirds of the torso, from behind the head to the tail
    cx0 = x0 + w * 0.16
    coat_w = w * 0.78
    shape = '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>' % (n(cx0), n(y0 - 4), n(coat_w), n(h + 2), n(min(R, h / 2)))
    cid = "%s_%d" % (cat, k)
    s = "<clipPath id='%s'>%s</clipPath>" % (cid, shape)
    inner = rect(0, 0, W, H, 0, main, None, 0)
    cx, cy = cx0 + coat_w / 2, y0 + h / 2
    sc = h / 150.0
    if pat == "stripes":
        y = y0 + 10
        while y < y0 + h:
            inner += rect(0, y, W, 14 * sc, 0, trim, None, 0)
            y += 32 * sc
    elif pat == "dots":
        for j, y in enumerate(range(int(y0 + 16), int(y0 + h), int(34 * sc))):
            for x in range(int(cx0 + 10 + (j % 2) * 17 * sc), int(cx0 + coat_w), int(34 * sc)):
                inner += circle(x, y, 8 * sc, trim, None, 0)
    elif pat == "star":
        inner += star(cx, cy, 44 * sc, trim, "outline", 6)
    elif pat == "bolt":
        inner += g(poly([(12, -50), (-26, 8), (2, 8), (-14, 56), (32, -10), (4, -10), (22, -50)], trim, "outline", 6), tr(cx, cy, 0, sc))
    elif pat == "buttons":
        inner += line(cx0 + coat_w * 0.22, 0, cx0 + coat_w * 0.22, H, "outline", 5)
        for f in (0.28, 0.5, 0.72):
            inner += circle(cx0 + coat_w * 0.3, y0 + h * f, 9 * sc, trim, "outline", 4)
        inner += rect(cx0 + coat_w * 0.55, y0 + h * 0.45, coat_w * 0.25, h * 0.3, 10, trim, "outline", 5)
    elif pat == "heart":
        inner += heart(cx, cy - 4 * sc, 36 * sc, trim, "outline", 6)
    inner += rect(cx0, y0 + h - 18 * sc, coat_w, 18 * sc, 0, trim, None, 0, 0.9)
    s += "<g clip-path='url(#%s)'>%s</g>" % (cid, inner)
    s += shape.replace("/>", ' fill="none" stroke="%s" stroke-width="8"/>' % OUT_C)
    # collar band at the front end, under the head
    s += path("M%s,%s Q%s,%s %s,%s" % (n(cx0 + 6), n(y0 + 4), n(cx0 - 10), n(y0 + h / 2), n(cx0 + 6), n(y0 + h - 2)), None, "outline", 22)
    s += path("M%s,%s Q%s,%s %s,%s" % (n(cx0 + 6), n(y0 + 4), n(cx0 - 10), n(y0 + h / 2), n(cx0 + 6), n(y0 + h - 2)), None, trim, 12)
    s += shine(cx0 + coat_w * 0.4, y0 + h * 0.16, coat_w * 0.26, 6 * sc, -4, 0.35)
    return s


def outfit(cat, k):
    W, H, _ = CANVAS[cat]
    return doc(W, H, outfit_art(cat, k))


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
            svg = outfit(cat, k)
            W, H, _ = CANVAS[cat]
            P.append(("%s/%d.png" % (cat, idx), W, H, svg))
            P.append(("%s/icon/%d.png" % (cat, idx), 100, 88, icon_tile(100, 88, svg, W, H, "white", 14)))
    for i in range(11):
        svg = collar(i)
        P.append(("content/necklet/necklet_%d.png" % i, CW, CH, svg))
        P.append(("content/necklet/icon/necklet_%d.png" % i, 80, 80, icon_tile(80, 80, svg, CW, CH, "cream", 16)))
    return P
