"""Examination room pictures: tools, instruments, injuries, tray, markers, speech box.

Sizes and tip positions follow the tools' collision rectangles used by the game (the
engine's y axis points up; SVG's points down, so a rectangle (x, y, w, h) of a picture of
height H covers SVG rows H-y-h .. H-y).
"""
import math

from svgkit import (bone, circle, cross, doc, ellipse, g, line, n, path, poly, rect, shine, star,
                    tr, ground_shadow, Rng)


def tweezers_body(squeezed, colour="grey"):
    """Tweezers lying diagonally, tips at the top-left (18, 22), hinge at the bottom-right."""
    s = ""
    tip = (18, 22)
    hinge = (108, 232)
    spread = 6 if squeezed else 20
    # two arms from hinge to tip, drawn as thick strokes
    for side in (-1, 1):
        ax, ay = tip[0] + side * 4, tip[1] - side * 2
        mx = (tip[0] + hinge[0]) / 2 + side * spread * 0.8
        my = (tip[1] + hinge[1]) / 2 - side * spread * 0.5
        d = "M%s,%s Q%s,%s %s,%s" % (n(hinge[0]), n(hinge[1]), n(mx), n(my), n(ax), n(ay))
        s += path(d, None, "outline", 22)
    for side in (-1, 1):
        ax, ay = tip[0] + side * 4, tip[1] - side * 2
        mx = (tip[0] + hinge[0]) / 2 + side * spread * 0.8
        my = (tip[1] + hinge[1]) / 2 - side * spread * 0.5
        d = "M%s,%s Q%s,%s %s,%s" % (n(hinge[0]), n(hinge[1]), n(mx), n(my), n(ax), n(ay))
        s += path(d, None, colour, 12)
        s += path(d, None, "white", 3, opacity=0.6)
    # grip pads
    s += circle(hinge[0], hinge[1], 11, "sky_deep", "outline", 5)
    s += g(ellipse(0, 0, 9, 20, "sky_deep", "outline", 5), tr(80, 176, -28))
    return s


def tweezers(squeezed=False, holding=None):
    w, h = 130, 250
    s = tweezers_body(squeezed)
    if holding == "glass":
        # the same shard as in the sore spot, smaller
        s += poly([(12, 36), (4, 12), (16, 2), (30, 10), (26, 36)], "sky", "outline", 4)
        s += poly([(16, 5), (27, 12), (23, 33), (19, 33)], "white", None, 0, 0.45)
        s += line(9, 12, 14, 7, "white", 3, 0.9)
    return doc(w, h, s)


def iodine_swab():
    """Tweezers pointing down-left holding an iodine-soaked cotton ball at (35, 199)."""
    w, h = 130, 250
    s = g(tweezers_body(True), "translate(0 250) scale(1 -1) translate(14 2)")
    s += cotton(35, 199, 24, soaked=True)
    return doc(w, h, s)


def cotton(cx, cy, r, soaked=False):
    fill = "orange" if soaked else "white"
    s = ""
    rng = Rng(int(cx * 31 + cy * 7 + r))
    pts = []
    for i in range(9):
        a = i * 2 * math.pi / 9
        rr = r * (0.82 + 0.18 * rng.next())
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.85))
    s += poly(pts, fill, "outline", 5)
    for i in range(9):
        a = i * 2 * math.pi / 9
        s += circle(pts[i][0] * 0.8 + cx * 0.2, pts[i][1] * 0.8 + cy * 0.2, r * 0.32, fill, None, 0)
    if soaked:
        s += circle(cx + r * 0.15, cy + r * 0.15, r * 0.4, "brown", None, 0, 0.6)
    s += shine(cx - r * 0.3, cy - r * 0.3, r * 0.35, r * 0.2)
    return s


def cotton_pic(soaked):
    return doc(48, 44, cotton(24, 22, 19, soaked))


def bandaid(wrapped):
    w, h = 116, 56
    s = g(rect(-52, -19, 104, 38, 19, "peach", "outline", 6) +
          rect(-17, -13, 34, 26, 7, "sand", "outline", 4) +
          "".join(circle(x, y, 1.8, "brown", None, 0) for x in (-40, -32, 32, 40) for y in (-6, 6)) +
          shine(-30, -10, 12, 4, 0),
          tr(58, 26, -8))
    if wrapped:
        s += g(path("M-54,-20 L-20,-24 L-16,20 L-52,22 Q-62,0 -54,-20 Z", "white", "outline", 5) +
               path("M54,-20 L20,-24 L16,20 L52,22 Q62,0 54,-20 Z", "white", "outline", 5) +
               cross(-36, -1, 8, "red", "outline", 3) + cross(36, -1, 8, "red", "outline", 3),
               tr(58, 26, -8))
    return doc(w, h, s)


def xray_plate():
    """An x-ray scanner hanging from the ceiling on its arm: a carrying handle over a dark
    viewing screen (window 25..148 x 502..595) with a glowing bone on it."""
    w, h = 180, 620
    # the arm: two tubes with a joint, ending in a yoke on the handle
    s = ""
    for y0, y1 in ((-20, 230), (230, 452)):
        s += rect(74, y0, 32, y1 - y0, 14, "grey", "outline", 6)
        s += rect(81, y0 + 6, 7, y1 - y0 - 12, 3, "white", None, 0, 0.55)
    s += circle(90, 230, 22, "sky_deep", "outline", 6)
    s += circle(90, 230, 8, "white", "outline", 4)
    for y in (90, 360):
        s += rect(68, y, 44, 18, 8, "sky_deep", "outline", 5)
    # carrying handle
    s += path("M38,474 L38,446 Q38,432 52,432 L128,432 Q142,432 142,446 L142,474", None, "outline", 20)
    s += path("M38,474 L38,446 Q38,432 52,432 L128,432 Q142,432 142,446 L142,474", None, "sun", 10)
    s += path("M50,438 L128,438", None, "white", 3, 0.6)
    # the scanner body and its screen
    s += rect(12, 472, 168, 146, 26, "shadow", None, 0)
    s += rect(6, 466, 168, 146, 26, "sky_deep", "outline", 8)
    s += rect(25, 502, 123, 93, 12, "outline", "outline", 5)
    for x in range(45, 148, 20):
        s += line(x, 506, x, 591, "sky", 2, 0.25)
    for y in range(520, 595, 20):
        s += line(29, y, 144, y, "sky", 2, 0.25)
    s += bone(86.5, 548.5, 70, 22, "sky", None, 0, -20)
    s += g(bone(0, 0, 62, 16, "bone", "sky", 3), tr(86.5, 548.5, -20))
    s += shine(46, 514, 16, 5, -20, 0.35)
    # a power light and a little bone badge on the top strip
    s += circle(156, 484, 7, "mint", "outline", 3)
    s += circle(154, 482, 2.5, "white", None, 0, 0.8)
    s += g(bone(0, 0, 34, 10, "white", "outline", 3), tr(44, 484))
    s += shine(98, 478, 26, 4, 0, 0.45)
    return doc(w, h, s)


def xray_mask():
    w, h = 180, 620
    return doc(w, h, rect(25, 502, 123, 93, 10, "white", None, 0))


LENS = (120, 68)


def magnifier():
    w, h = 191, 218
    cx, cy = LENS
    s = path("M86,108 L26,196", None, "outline", 40)
    s += path("M86,108 L26,196", None, "chocolate", 26)
    s += path("M80,118 L60,147", None, "orange", 8, opacity=0.7)
    s += g(rect(-16, -12, 32, 24, 8, "sun", "outline", 5), tr(90, 104, 56))
    s += circle(cx, cy, 60, "sky", "outline", 8, opacity=None)
    s += circle(cx, cy, 60, None, "sun", 10)
    s += circle(cx, cy, 66, None, "outline", 4)
    s += circle(cx, cy, 54, None, "outline", 4)
    s += circle(cx, cy, 50, "white", None, 0, 0.18)
    s += shine(cx - 24, cy - 22, 16, 8, -40, 0.7)
    return doc(w, h, s)


def magnifier_mask():
    w, h = 191, 218
    return doc(w, h, circle(LENS[0], LENS[1], 52, "white", None, 0))


def thermometer():
    """Lying almost flat, the bulb at the right end (SVG 254, 31) goes into the mouth."""
    w, h = 290, 100
    s = g(rect(-120, -17, 240, 34, 17, "white", "outline", 7) +
          rect(-100, -6, 170, 12, 6, "red", None, 0) +
          "".join(line(x, -16, x, -8, "outline", 3) for x in range(-90, 80, 20)) +
          shine(-60, -9, 40, 4, 0, 0.7), tr(132, 54, -7))
    s += circle(254, 31, 21, "red", "outline", 7)
    s += shine(247, 24, 6, 4, -30, 0.7)
    s += g(rect(-12, -20, 24, 40, 10, "sky_deep", "outline", 6), tr(20, 69, -7))
    return doc(w, h, s)


def tray():
    """A rounded plastic tray peeking in from the right edge; its left 12 pixels stay clear."""
    w, h = 400, 800
    s = rect(24, 16, 420, 780, 60, "shadow", None, 0)
    s += rect(12, 6, 420, 784, 60, "sky_deep", "outline", 8)
    s += rect(26, 14, 400, 14, 7, "white", None, 0, 0.35)
    s += rect(22, 60, 8, 680, 4, "white", None, 0, 0.3)
    # the well, a step lower than the rim: shaded along its top and left sides
    s += rect(38, 32, 420, 736, 44, "sky", "outline", 5)
    s += path("M46,700 L46,110 Q46,42 114,42 L400,42", None, "sky_deep", 10, 0.3)
    s += path("M60,740 Q60,756 80,758 L400,758", None, "white", 6, 0.45)
    # soft gloss across the bottom of the well
    for x0 in (120, 190):
        s += path("M%d,760 L%d,40" % (x0, x0 + 120), None, "white", 26, 0.12)
    # a grip slot in the rim
    s += rect(17, 352, 11, 96, 5, "outline", None, 0, 0.55)
    return doc(w, h, s)


def roller_bandage(unrolling):
    """Roll whose loose end sits near (64, 61), where the game tests the collision."""
    w, h = 128, 160
    s = ground_shadow(64, 150, 46, 8)
    s += ellipse(64, 104, 50, 46, "white", "outline", 7)
    s += ellipse(64, 104, 20, 18, "lavender", "outline", 5)
    s += ellipse(64, 104, 8, 7, "outline", None, 0)
    for r in (30, 40):
        s += ellipse(64, 104, r, r * 0.92, None, "grey", 2, 0.6)
    if unrolling:
        s += path("M100,72 Q112,40 84,28 Q56,18 52,50 L44,76 Q40,46 70,40 Z", "white", "outline", 5)
        s += path("M54,52 L64,30", None, "lavender", 3)
    else:
        s += path("M84,62 Q94,46 76,44 Q60,44 56,62 Z", "white", "outline", 5)
    s += shine(38, 84, 10, 6, -30, 0.6)
    return doc(w, h, s)


def syringe():
    """Needle tip at the bottom-left (SVG x 0..20, y 80..100) for the injection."""
    w, h = 220, 110
    body = (rect(-10, -3, 48, 6, 3, "grey", "outline", 3) +
            rect(36, -20, 110, 40, 12, "white", "outline", 6) +
            rect(44, -12, 70, 24, 8, "mint", None, 0, 0.8) +
            "".join(line(x, -20, x, -10, "outline", 3) for x in range(56, 130, 16)) +
            rect(146, -8, 36, 16, 6, "grey", "outline", 5) +
            rect(178, -24, 14, 48, 6, "sky_deep", "outline", 5) +
            rect(30, -28, 12, 56, 6, "sky_deep", "outline", 5) +
            shine(90, -13, 34, 3, 0, 0.7))
    s = g(body, "translate(10 88) rotate(-22)")
    return doc(w, h, s)


def skin_wound():
    w, h = 80, 64
    s = ellipse(40, 32, 36, 27, "pink", None, 0, 0.7)
    s += path("M12,34 Q22,18 40,22 Q60,20 68,30 Q62,46 42,44 Q22,48 12,34 Z", "coral", "outline", 5)
    for x1, y1, x2, y2 in ((24, 30, 34, 28), (40, 34, 52, 31), (30, 38, 44, 38)):
        s += line(x1, y1, x2, y2, "red", 4)
    return doc(w, h, s)


def iodine_stain(w, h):
    s = ellipse(w / 2, h / 2, w / 2 - 5, h / 2 - 6, "orange", None, 0, 0.75)
    s += ellipse(w / 2 + 3, h / 2 + 2, w / 2 - 15, h / 2 - 15, "brown", None, 0, 0.45)
    s += ellipse(w / 2 - 8, h / 2 - 6, w / 6, h / 8, "sun", None, 0, 0.4)
    return doc(w, h, s)


def glass_splinter(pulled):
    """A sore spot; unless pulled, a glass shard sticks out of it, tilted up and to the left."""
    w, h = 70, 70
    s = ellipse(36, 50, 28, 17, "pink", None, 0, 0.75)
    s += ellipse(36, 50, 17, 10, "coral", None, 0, 0.8)
    s += circle(36, 51, 5, "red", "outline", 3)
    if not pulled:
        for x1, y1, x2, y2 in ((10, 40, 4, 34), (62, 40, 67, 33), (58, 62, 64, 66)):
            s += line(x1, y1, x2, y2, "red", 4)
        shard = [(32, 52), (14, 14), (30, 4), (48, 16), (42, 52)]
        s += poly(shard, "sky", "outline", 5)
        s += poly([(30, 8), (44, 18), (38, 48), (33, 48)], "white", None, 0, 0.45)
        s += line(21, 17, 28, 10, "white", 4, 0.95)
        s += line(40, 24, 38, 40, "white", 3, 0.7)
    return doc(w, h, s)


def marker_spot():
    """The injection point / sore spot: a soft red spot inside a dotted ring."""
    w, h = 72, 72
    s = circle(36, 36, 30, "pink", None, 0, 0.6)
    s += circle(36, 36, 30, None, "red", 5, extra='stroke-dasharray="8 8"')
    s += circle(36, 36, 14, "coral", "outline", 4)
    s += circle(32, 32, 4, "white", None, 0, 0.6)
    return doc(w, h, s)


def insects():
    w, h = 110, 90
    s = ""
    for (x, y, rot, c) in ((30, 30, -20, "charcoal"), (72, 24, 25, "chocolate"), (52, 58, 5, "charcoal"),
                           (86, 62, -35, "chocolate"), (20, 68, 30, "chocolate")):
        bug = ""
        for side in (-1, 1):
            for k in (-6, 0, 6):
                bug += line(0, k, side * 14, k + side * 0 + 4, "outline", 3)
        bug += line(-4, -10, -8, -17, "outline", 3) + line(4, -10, 8, -17, "outline", 3)
        bug += ellipse(0, 2, 9, 12, c, "outline", 3)
        bug += circle(0, -9, 6, c, "outline", 3)
        bug += circle(-2, -10, 1.8, "white", None, 0) + circle(2.5, -10, 1.8, "white", None, 0)
        s += g(bug, tr(x, y, rot))
    return doc(w, h, s)


def bottle(opened):
    w, h = 130, 170
    s = ground_shadow(62, 162, 46, 7)
    s += path("M30,64 Q30,50 46,46 L46,30 L78,30 L78,46 Q94,50 94,64 L94,148 Q94,160 80,160 "
              "L44,160 Q30,160 30,148 Z", "chocolate", "outline", 7)
    s += rect(36, 82, 52, 52, 10, "cream", "outline", 4)
    s += cross(62, 108, 15, "red", "outline", 3)
    s += shine(40, 70, 4, 14, 0, 0.5)
    if opened:
        s += g(rect(-18, -12, 36, 24, 8, "red", "outline", 6), tr(106, 28, 35))
        s += ellipse(62, 30, 14, 4, "orange", "outline", 3)
    else:
        s += rect(42, 8, 40, 28, 9, "red", "outline", 6)
        s += shine(50, 16, 6, 3, 0, 0.6)
    return doc(w, h, s)


def toothbrush():
    """Bristles at the bottom-left corner, where the game's brush collides."""
    w, h = 200, 120
    body = (rect(40, -10, 150, 20, 10, "mint", "outline", 6) +
            rect(60, -4, 110, 6, 3, "white", None, 0, 0.5) +
            rect(-6, -12, 52, 22, 8, "sky_deep", "outline", 6))
    for x in range(-2, 44, 8):
        body += rect(x, 8, 6, 20, 3, "white", "outline", 3)
    s = g(body, "translate(14 92) rotate(-24)")
    return doc(w, h, s)


MOUTH = (118, 110, 96)


def mouth_teeth():
    """Where the little animal teeth sit in the mouth close-up: (x, y, size, points up)."""
    upper = [(68, 80, 13, False), (94, 74, 8, False), (111, 72, 8, False), (128, 72, 8, False),
             (145, 74, 8, False), (168, 80, 13, False)]
    lower = [(74, 154, 9, True), (162, 154, 9, True)]
    return upper + lower


def tooth(x, y, size, up, fill="white", stroke="outline", sw=4):
    tip = y - size * 1.5 if up else y + size * 1.5
    d = "M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        n(x - size), n(y), n(x - size * 0.4), n(tip), n(x), n(tip), n(x + size * 0.4), n(tip), n(x + size), n(y))
    return path(d, fill, stroke, sw)


def mouth_view(stains):
    """A round close-up of an animal's open mouth: little pointed teeth, a pink tongue. The
    stains picture lies exactly over it (germs and yellow stains on the same teeth)."""
    w, h = 260, 220
    cx, cy, r = MOUTH
    if stains:
        s = ""
        for (x, y, size, up) in mouth_teeth():
            s += tooth(x, y, size, up, "sun", None, 0)
        rng = Rng(44)
        for (x, y) in ((70, 96), (118, 84), (164, 98), (76, 146), (158, 146)):
            rr = 11 + rng.uniform(0, 3)
            germ = circle(0, 0, rr, "grass", "outline", 3)
            for k in range(6):
                a = math.radians(k * 60 + 15)
                germ += circle(rr * math.cos(a), rr * math.sin(a), 3.5, "grass", "outline", 2.5)
            germ += circle(0, 0, rr - 1.5, "grass", None, 0)
            germ += circle(-4, -2, 2.2, "outline", None, 0) + circle(4, -2, 2.2, "outline", None, 0)
            germ += path("M-4,4 Q0,1 4,4", None, "outline", 2)
            s += g(germ, tr(x + rng.uniform(-3, 3), y + rng.uniform(-3, 3), rng.uniform(-20, 20)))
        for x in (92, 144):
            s += path("M%d,58 q-8,-10 0,-18 q8,-8 0,-18" % x, None, "grass", 5, 0.8)
        return doc(w, h, s)
    s = path("M200,80 L258,110 L200,140 Z", "white", "outline", 7)
    s += circle(cx, cy, r, "peach", "outline", 8)
    # the open mouth: dark inside, rounded, wide
    s += path("M38,84 Q118,54 198,84 Q196,170 118,172 Q40,170 38,84 Z", "outline", None, 0)
    s += path("M48,92 Q118,70 188,92 Q182,158 118,160 Q54,158 48,92 Z", "red", None, 0, 0.55)
    s += path("M84,166 Q80,122 118,120 Q156,122 152,166 Q118,180 84,166 Z", "pink", "outline", 5)
    s += path("M118,128 L118,152", None, "coral", 4)
    s += ellipse(104, 134, 8, 4, "white", None, 0, 0.5)
    for (x, y, size, up) in mouth_teeth():
        s += tooth(x, y, size, up)
    # gums and lips over the tooth roots
    s += path("M38,84 Q118,54 198,84", None, "coral", 10)
    s += path("M34,84 Q118,50 202,84", None, "outline", 5)
    s += ellipse(cx, 40, 60, 16, "white", None, 0, 0.25)
    s += circle(cx, cy, r - 8, None, "sun", 8)
    s += circle(cx, cy, r, None, "outline", 6)
    s += shine(cx - 50, cy - 54, 20, 9, -40, 0.6)
    return doc(w, h, s)


def point_dot():
    return doc(30, 30, circle(15, 15, 10, "coral", "outline", 4) + circle(12, 12, 3, "white", None, 0, 0.8))


def pulse_ring():
    s = circle(55, 55, 46, None, "outline", 12) + circle(55, 55, 46, None, "sun", 7)
    s += circle(55, 55, 46, "sun", None, 0, 0.18)
    return doc(110, 110, s)


def speech_box():
    """Doctor's speech box: the text box (340 x 300) sits on its centre; tail points left."""
    w, h = 430, 370
    s = rect(34, 12, 390, 352, 46, "shadow", None, 0)
    s += path("M40,240 L4,300 L84,262 Z", "white", "outline", 8)
    s += rect(28, 6, 390, 352, 46, "white", "outline", 8)
    s += path("M44,246 L24,284 L80,258 Z", "white", None, 0)
    s += rect(44, 22, 358, 320, 34, None, "sky", 4, 0.8)
    s += star(392, 36, 14, "sun", "outline", 4)
    s += shine(80, 40, 30, 8, 0, 0.8)
    return doc(w, h, s)


def pictures():
    P = []

    def add(name, svg):
        w = int(svg.split('width="')[1].split('"')[0])
        h = int(svg.split('height="')[1].split('"')[0])
        P.append((name, w, h, svg))

    G = "content/game/"
    add(G + "tweezers_d.png", tweezers(False))
    add(G + "tweezers_u.png", tweezers(True))
    add(G + "glass_6.png", tweezers(True, "glass"))
    add(G + "tweezers_2_d.png", iodine_swab())
    add(G + "cotton_1.png", cotton_pic(False))
    add(G + "cotton_2.png", cotton_pic(True))
    add(G + "bandaid_d.png", bandaid(True))
    add(G + "bandaid_active.png", bandaid(False))
    add(G + "x_ray.png", xray_plate())
    add(G + "x_ray_mask.png", xray_mask())
    add(G + "magnifying_glass.png", magnifier())
    add(G + "magnifying_glass_mask.png", magnifier_mask())
    add(G + "thermometer.png", thermometer())
    add(G + "surgicaltray.png", tray())
    add(G + "bandage_2_d.png", roller_bandage(False))
    add(G + "gauze_roller_bandage.png", roller_bandage(True))
    add(G + "workdrum_d.png", syringe())
    add(G + "skin_2.png", skin_wound())
    add(G + "bruise_iodine.png", iodine_stain(80, 64))
    add(G + "glass_2.png", glass_splinter(False))
    add(G + "glass_1.png", glass_splinter(True))
    add(G + "glass_7.png", iodine_stain(70, 70))
    add(G + "dazhen.png", marker_spot())
    add(G + "insects.png", insects())
    add(G + "bottle_off.png", bottle(False))
    add(G + "bottle_open.png", bottle(True))
    add(G + "toothbrush_d.png", toothbrush())
    add(G + "magnify_1.png", mouth_view(False))
    add(G + "magnify_4.png", mouth_view(True))
    add(G + "point.png", point_dot())
    add(G + "circle.png", pulse_ring())
    add(G + "dialogbox_bg.png", speech_box())
    return P
