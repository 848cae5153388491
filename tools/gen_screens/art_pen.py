"""Drawing pens: brush stamps, the pen picker panel, its slider and close button, the title
of each pen kind and the 24 icons of every kind.

Brush stamps are white so the canvas can tint them with the pen colour. The colour icons
show the very colours of the pen table; the magic pen's icons are the pictures it stamps.
"""
import json
import math
import os
import re

from svgkit import (ROOT, bone, circle, cloud, cross, doc, ellipse, g, heart, line, n, path, paw, poly,
                    rect, shine, star, tr, Rng)
import art_ui

KINDS = ("chalk", "bicolor", "watercolour", "highlighters", "magic_pen")


def pen_colours():
    """Colours per kind: from the shipped pen table when it is there, else our own table."""
    plist = os.path.join(ROOT, "Resources", "res-normal", "write", "PenInfo.plist")
    table = {}
    if os.path.exists(plist):
        import plistlib
        with open(plist, "rb") as fh:
            data = plistlib.load(fh)
        for k, v in data.items():
            if isinstance(v, list):
                table[k] = [(parse(e.get("pen", "")), parse(e.get("stroke", ""))) for e in v]
    with open(os.path.join(ROOT, "assets", "screens", "pen_colours.json"), encoding="utf-8") as fh:
        own = json.load(fh)
    for k in ("chalk", "bicolor", "watercolour", "highlighters"):
        if len(table.get(k, [])) < 24:
            table[k] = [(parse(e["pen"]), parse(e["stroke"])) for e in own[k]]
    return table


def parse(text):
    nums = [int(x) for x in re.findall(r"\d+", text)[:3]]
    while len(nums) < 3:
        nums.append(255)
    return "#%02X%02X%02X" % tuple(min(255, v) for v in nums)


def soft_disc(size, grain=False, seed=1):
    c = size / 2.0
    if not grain:
        s = circle(c, c, c - 1, "white", None, 0, 0.5)
        s += circle(c, c, c - 3, "white", None, 0)
        return doc(size, size, s)
    rng = Rng(seed)
    s = ""
    for _ in range(70):
        a = rng.uniform(0, 2 * math.pi)
        r = (c - 3) * math.sqrt(rng.next())
        s += circle(c + r * math.cos(a), c + r * math.sin(a), rng.uniform(1.2, 2.8), "white", None, 0, rng.uniform(0.5, 1))
    return doc(size, size, s)


MAGIC = ["star", "heart", "flower", "paw", "bone", "fish", "sun", "moon", "cloud", "rainbow", "balloon",
         "butterfly", "apple", "cherry", "smile", "note", "drop", "leaf", "crown", "diamond", "bell", "candy",
         "cupcake", "ball"]


def magic_art(name, cx, cy, r):
    if name == "star":
        return star(cx, cy, r, "sun", "outline", 5)
    if name == "heart":
        return heart(cx, cy, r * 0.75, "red", "outline", 5)
    if name == "flower":
        s = "".join(circle(cx + r * 0.5 * math.cos(math.radians(a)), cy + r * 0.5 * math.sin(math.radians(a)), r * 0.38, "pink", "outline", 4) for a in range(0, 360, 72))
        return s + circle(cx, cy, r * 0.32, "sun", "outline", 4)
    if name == "paw":
        return paw(cx, cy, r * 0.8, "brown", "outline", 4)
    if name == "bone":
        return bone(cx, cy, r * 1.5, r * 0.45, "bone", "outline", 4, -20)
    if name == "fish":
        return (poly([(cx + r * 0.4, cy), (cx + r, cy - r * 0.5), (cx + r, cy + r * 0.5)], "orange", "outline", 5) +
                ellipse(cx - r * 0.15, cy, r * 0.7, r * 0.45, "sky_deep", "outline", 5) + circle(cx - r * 0.5, cy - r * 0.08, r * 0.1, "outline", None, 0))
    if name == "sun":
        s = "".join(line(cx + r * 0.6 * math.cos(math.radians(a)), cy + r * 0.6 * math.sin(math.radians(a)),
                         cx + r * 0.95 * math.cos(math.radians(a)), cy + r * 0.95 * math.sin(math.radians(a)), "orange", 7) for a in range(0, 360, 45))
        return s + circle(cx, cy, r * 0.5, "sun", "outline", 5)
    if name == "moon":
        return path("M%s,%s A%s,%s 0 1 0 %s,%s A%s,%s 0 1 1 %s,%s Z" % (
            n(cx + r * 0.3), n(cy - r * 0.8), n(r * 0.85), n(r * 0.85), n(cx + r * 0.3), n(cy + r * 0.8),
            n(r * 0.62), n(r * 0.62), n(cx + r * 0.3), n(cy - r * 0.8)), "sun", "outline", 5)
    if name == "cloud":
        return cloud(cx, cy + r * 0.3, r * 0.5, "white", "outline", 5)
    if name == "rainbow":
        s = ""
        for k, c in enumerate(("red", "orange", "sun", "grass", "sky_deep")):
            rr = r * (0.95 - k * 0.15)
            s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (n(cx - rr), n(cy + r * 0.4), n(rr), n(rr), n(cx + rr), n(cy + r * 0.4)), None, c, r * 0.15)
        return s
    if name == "balloon":
        return (path("M%s,%s Q%s,%s %s,%s" % (n(cx), n(cy + r * 0.55), n(cx - r * 0.2), n(cy + r * 0.8), n(cx + r * 0.1), n(cy + r)), None, "outline", 3) +
                ellipse(cx, cy - r * 0.1, r * 0.55, r * 0.68, "purple", "outline", 5))
    if name == "butterfly":
        s = ""
        for sg in (-1, 1):
            s += ellipse(cx + sg * r * 0.45, cy - r * 0.2, r * 0.42, r * 0.38, "lavender", "outline", 4)
            s += ellipse(cx + sg * r * 0.36, cy + r * 0.38, r * 0.3, r * 0.26, "pink", "outline", 4)
        return s + ellipse(cx, cy, r * 0.1, r * 0.5, "outline", None, 0)
    if name == "apple":
        return (circle(cx, cy + r * 0.1, r * 0.7, "red", "outline", 5) + path("M%s,%s L%s,%s" % (n(cx), n(cy - r * 0.5), n(cx + r * 0.1), n(cy - r * 0.85)), None, "outline", 5) +
                ellipse(cx + r * 0.32, cy - r * 0.7, r * 0.25, r * 0.12, "grass", "outline", 3))
    if name == "cherry":
        return (path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s" % (n(cx - r * 0.4), n(cy + r * 0.3), n(cx - r * 0.2), n(cy - r * 0.5), n(cx + r * 0.3), n(cy - r * 0.9),
                                                          n(cx + r * 0.2), n(cy - r * 0.3), n(cx + r * 0.4), n(cy + r * 0.3)), None, "grass", 5) +
                circle(cx - r * 0.4, cy + r * 0.45, r * 0.35, "red", "outline", 5) + circle(cx + r * 0.4, cy + r * 0.45, r * 0.35, "red", "outline", 5))
    if name == "smile":
        return (circle(cx, cy, r * 0.8, "sun", "outline", 5) + circle(cx - r * 0.28, cy - r * 0.2, r * 0.1, "outline", None, 0) +
                circle(cx + r * 0.28, cy - r * 0.2, r * 0.1, "outline", None, 0) +
                path("M%s,%s Q%s,%s %s,%s" % (n(cx - r * 0.38), n(cy + r * 0.2), n(cx), n(cy + r * 0.6), n(cx + r * 0.38), n(cy + r * 0.2)), None, "outline", 5))
    if name == "note":
        return g(art_ui.icon_note().replace('fill="#FFFFFF"', 'fill="#8E6CD9"').replace('stroke="#FFFFFF"', 'stroke="#8E6CD9"'), tr(cx, cy, 0, r / 34.0))
    if name == "drop":
        return path("M%s,%s Q%s,%s %s,%s A%s,%s 0 1 1 %s,%s Q%s,%s %s,%s Z" % (
            n(cx), n(cy - r), n(cx + r * 0.2), n(cy - r * 0.5), n(cx + r * 0.55), n(cy + r * 0.1), n(r * 0.58), n(r * 0.58),
            n(cx - r * 0.55), n(cy + r * 0.1), n(cx - r * 0.2), n(cy - r * 0.5), n(cx), n(cy - r)), "sky_deep", "outline", 5)
    if name == "leaf":
        return g(path("M0,%s Q%s,0 0,%s Q%s,0 0,%s Z" % (n(-r * 0.9), n(r * 0.7), n(r * 0.9), n(-r * 0.7), n(-r * 0.9)), "grass", "outline", 5) +
                 line(0, -r * 0.7, 0, r * 0.9, "outline", 3), tr(cx, cy, 35))
    if name == "crown":
        return path("M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" % (
            n(cx - r * 0.7), n(cy + r * 0.5), n(cx - r * 0.8), n(cy - r * 0.4), n(cx - r * 0.35), n(cy), n(cx), n(cy - r * 0.7),
            n(cx + r * 0.35), n(cy), n(cx + r * 0.8), n(cy - r * 0.4), n(cx + r * 0.7), n(cy + r * 0.5)), "sun", "outline", 5)
    if name == "diamond":
        return poly([(cx - r * 0.7, cy - r * 0.2), (cx - r * 0.35, cy - r * 0.65), (cx + r * 0.35, cy - r * 0.65), (cx + r * 0.7, cy - r * 0.2), (cx, cy + r * 0.75)], "sky", "outline", 5)
    if name == "bell":
        return (path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (n(cx - r * 0.7), n(cy + r * 0.5), n(cx - r * 0.6), n(cy - r * 0.8), n(cx), n(cy - r * 0.8),
                                                          n(cx + r * 0.6), n(cy - r * 0.8), n(cx + r * 0.7), n(cy + r * 0.5)), "sun", "outline", 5) +
                circle(cx, cy + r * 0.62, r * 0.16, "orange", "outline", 4))
    if name == "candy":
        return g(poly([(-r * 0.45, 0), (-r * 0.95, -r * 0.35), (-r * 0.95, r * 0.35)], "pink", "outline", 4) +
                 poly([(r * 0.45, 0), (r * 0.95, -r * 0.35), (r * 0.95, r * 0.35)], "pink", "outline", 4) +
                 circle(0, 0, r * 0.48, "coral", "outline", 5), tr(cx, cy, -20))
    if name == "cupcake":
        return (path("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (n(cx - r * 0.6), n(cy), n(cx + r * 0.6), n(cy), n(cx + r * 0.42), n(cy + r * 0.8), n(cx - r * 0.42), n(cy + r * 0.8)), "sky_deep", "outline", 5) +
                ellipse(cx, cy - r * 0.1, r * 0.7, r * 0.42, "pink", "outline", 5) + circle(cx, cy - r * 0.6, r * 0.16, "red", "outline", 4))
    if name == "ball":
        return (circle(cx, cy, r * 0.8, "white", "outline", 5) + path("M%s,%s Q%s,%s %s,%s" % (n(cx - r * 0.8), n(cy), n(cx), n(cy - r * 0.5), n(cx + r * 0.8), n(cy)), None, "red", 7) +
                path("M%s,%s Q%s,%s %s,%s" % (n(cx - r * 0.75), n(cy + r * 0.3), n(cx), n(cy - r * 0.1), n(cx + r * 0.75), n(cy + r * 0.3)), None, "sky_deep", 7))
    raise KeyError(name)


IW, IH = 96, 84  # icon size; it sits centred on the 132 x 112 tile "write/bg_icon.png"


def colour_icon(kind, pen, stroke):
    cx, cy = IW / 2, IH / 2
    fillc = 'fill="%s"' % pen
    if kind == "chalk":
        s = g('<rect x="-14" y="-34" width="28" height="68" rx="8" %s stroke="#4A3B5C" stroke-width="5"/>' % fillc +
              rect(-14, -34, 28, 16, 8, "white", "outline", 4, 0.6), tr(cx, cy, 35))
    elif kind == "bicolor":
        s = ('<path d="M18,54 Q30,20 50,34 Q70,48 80,22" fill="none" stroke="#4A3B5C" stroke-width="34" stroke-linecap="round"/>'
             '<path d="M18,54 Q30,20 50,34 Q70,48 80,22" fill="none" stroke="%s" stroke-width="26" stroke-linecap="round"/>'
             '<path d="M18,54 Q30,20 50,34 Q70,48 80,22" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round"/>' % (stroke, pen))
    elif kind == "watercolour":
        s = ('<path d="M48,6 Q60,26 74,44 A28,28 0 1 1 22,44 Q36,26 48,6 Z" %s stroke="#4A3B5C" stroke-width="5" stroke-linejoin="round"/>' % fillc +
             ellipse(38, 50, 7, 11, "white", None, 0, 0.45))
    else:
        s = ('<path d="M14,58 Q48,40 82,30" fill="none" stroke="#4A3B5C" stroke-width="30" stroke-linecap="round"/>'
             '<path d="M14,58 Q48,40 82,30" fill="none" stroke="%s" stroke-width="22" stroke-linecap="round"/>' % pen +
             path("M18,50 Q48,34 78,24", None, "white", 4, 0.5))
    return doc(IW, IH, s)


def title_art(kind):
    w, h = 110, 90
    icons = {"chalk": "chalk", "bicolor": "bicolor", "watercolour": "watercolour", "highlighters": "highlighter", "magic_pen": "magic"}
    return doc(w, h, g(art_ui.pen_icon(icons[kind]), tr(w / 2, h / 2, 0, 1.25)))


def panel():
    w, h = 850, 620
    s = rect(12, 14, w - 18, h - 18, 50, "shadow", None, 0)
    s += rect(6, 6, w - 18, h - 18, 50, "cream", "outline", 10)
    s += rect(40, h - 420, 730, 386, 30, "white", "outline", 6)  # grid area: 52..752 x 41..409 (engine)
    s += rect(30, 20, w - 50, 10, 5, "white", None, 0, 0.5)
    for x in (300, 450, 600):
        s += paw(x, 100, 12, "pink", None, 0, 0.5)
    return doc(w, h, s)


def tile():
    w, h = 132, 112
    s = rect(8, 8, w - 12, h - 12, 22, "shadow", None, 0)
    s += rect(5, 5, w - 12, h - 12, 22, "white", "outline", 6)
    return doc(w, h, s)


def slider_track():
    w, h = 360, 40
    s = path("M16,20 L344,8 Q354,8 354,20 Q354,32 344,32 Z", "sky", "outline", 6)
    s += circle(16, 20, 7, "sky_deep", "outline", 4)
    return doc(w, h, s)


def slider_thumb():
    s = circle(30, 30, 24, "sun", "outline", 7) + circle(30, 30, 8, "orange", None, 0) + shine(22, 20, 8, 4, -30, 0.6)
    return doc(60, 60, s)


def close_button():
    return art_ui.badge(88, "red", g(art_ui.icon_cross(), tr(0, 0, 0, 0.8)))


def pictures():
    P = []
    P.append(("pen/pen_brush_1.png", 32, 32, soft_disc(32)))
    P.append(("pen/pen_brush_2.png", 32, 32, soft_disc(32, grain=True, seed=9)))
    P.append(("pen/pen_brush_3.png", 48, 48, soft_disc(48)))
    P.append(("pen/pen_brush_4.png", 44, 44, soft_disc(44)))
    P.append(("pen/magic_pen_1.png", 64, 64, doc(64, 64, star(32, 33, 28, "sun", "outline", 5))))
    P.append(("write/bg_colour.png", 850, 620, panel()))
    P.append(("write/bg_icon.png", 132, 112, tile()))
    P.append(("write/sound_volume_1.png", 360, 40, slider_track()))
    P.append(("write/sound_volume_2.png", 60, 60, slider_thumb()))
    P.append(("write/close.png", 88, 88, close_button()))
    for k in KINDS:
        P.append(("write/%s.png" % k, 110, 90, title_art(k)))
    colours = pen_colours()
    for k in KINDS:
        for i in range(1, 25):
            name = "write/%s/icon_%s_%d.png" % (k, k, i)
            if k == "magic_pen":
                svg = doc(IW, IH, magic_art(MAGIC[i - 1], IW / 2, IH / 2, 36))
            else:
                pen, stroke = colours[k][i - 1]
                svg = colour_icon(k, pen, stroke)
            P.append((name, IW, IH, svg))
    return P
