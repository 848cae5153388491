"""Backgrounds (home with the title, selection, examination room, dress-up, share) and the
three photo frames.

Backgrounds are 1400 x 780: the 960 x 640 design frame sits in the middle (x 220..1180,
y 70..710 in picture pixels), the rest keeps wider and taller screens filled with art.
The screens' backgrounds are drawn taller (1400 x 1540, the same 780 rows in the middle) so
that portrait and square frames up to 1 : 1.6 show art without scaling it up.

The corner buttons dock to the screen's edges, so on screens of other shapes they sit on
other parts of the picture: bottom ones anywhere in x 34..360 and 926..1366 below y 560,
top ones in x 24..350 and 936..1376 above y 200. Nothing that wants to be seen goes there.
"""
import math

from svgkit import (bone, circle, cloud, cross, doc, ellipse, g, heart, line, n, path, paw, poly,
                    rect, shine, star, tr, Rng, outlined_stroke)

W, H = 1400, 780
FX, FY = 220, 70  # design frame origin inside a background picture
HT = 1540  # height of the tall pictures
OY = (HT - H) // 2  # rows added above (and below) the 780 of a plain picture


def tall_doc(body):
    """A tall picture drawn in the coordinates of a plain one: y runs from -OY to H + OY."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 %d %d %d">\n%s\n</svg>\n' % (W, HT, -OY, W, HT, body))


def fy(y):
    """Design y (up) to picture y (down)."""
    return FY + 640 - y


# ---- title lettering --------------------------------------------------------
LETTERS = {
    "K": (62, ["M8,0 L8,100", "M56,0 L12,56", "M28,40 L58,100"]),
    "i": (22, ["M11,42 L11,100"], [(11, 14)]),
    "d": (62, ["M54,0 L54,100", "M54,70 C54,44 28,40 18,50 C4,62 6,94 26,99 C40,102 52,92 54,80"]),
    "s": (50, ["M44,48 C36,38 8,38 8,56 C8,72 44,68 44,86 C44,104 12,104 4,92"]),
    "V": (66, ["M4,0 L33,100 L62,0"]),
    "e": (58, ["M6,72 L52,72 C54,48 36,40 26,42 C8,46 2,64 6,82 C12,102 40,104 52,92"]),
    "t": (44, ["M18,8 L18,86 C18,100 30,102 42,94", "M4,40 L38,40"]),
}


def title(text, x, y, scale, colours):
    s_out, s_fill, s_shine = "", "", ""
    cx = 0.0
    for i, ch in enumerate(text):
        if ch == " ":
            cx += 34
            continue
        glyph = LETTERS[ch]
        adv, strokes = glyph[0], glyph[1]
        dots = glyph[2] if len(glyph) > 2 else []
        colour = colours[i % len(colours)]
        wob = (-4 if i % 2 else 4)
        t = "translate(%s %s) rotate(%s 30 50)" % (n(cx), n(wob), n(wob * 0.8))
        for d in strokes:
            s_out += '<path d="%s" transform="%s" fill="none" stroke="#4A3B5C" stroke-width="40" stroke-linecap="round" stroke-linejoin="round"/>' % (d, t)
            s_fill += path(d, None, colour, 26, extra='transform="%s"' % t)
            s_shine += path(d, None, "white", 6, 0.5, extra='transform="%s translate(-4 -5)"' % t)
        for (dx, dy) in dots:
            s_out += '<circle cx="%s" cy="%s" r="20" fill="#4A3B5C" transform="%s"/>' % (dx, dy, t)
            s_fill += '<circle cx="%s" cy="%s" r="13" fill="%s" transform="%s"/>' % (dx, dy, "#FFD45C", t)
        cx += adv + 26
    width = cx - 26
    shadow = s_out.replace('stroke="#4A3B5C"', 'stroke="#000000" stroke-opacity="0.13"').replace('fill="#4A3B5C"', 'fill="#000000" fill-opacity="0.13"')
    body = g(shadow, "translate(6 9)") + s_out + s_fill + s_shine
    return g(body, "translate(%s %s) scale(%s) translate(%s 0)" % (n(x), n(y), n(scale), n(-width / 2)))


# ---- scenery helpers --------------------------------------------------------

def sky(top="sky", rng_seed=1, clouds=True):
    s = rect(0, 0, W, H, 0, top, None, 0)
    if clouds:
        rng = Rng(rng_seed)
        for i in range(6):
            s += cloud(80 + i * 240 + rng.uniform(-40, 40), rng.uniform(90, 240), rng.uniform(34, 50), "white", "outline", 6, 0.95)
    return s


def hills(bottom=780):
    s = path("M0,560 Q250,470 520,540 Q800,610 1050,520 Q1250,450 1400,520 L1400,%d L0,%d Z" % (bottom, bottom), "mint", "outline", 8)
    s += path("M0,640 Q300,560 700,620 Q1100,680 1400,600 L1400,%d L0,%d Z" % (bottom, bottom), "grass", "outline", 8)
    return s


def flower(x, y, c):
    s = line(x, y, x, y + 30, "outline", 8) + line(x, y, x, y + 30, "grass", 4)
    for i in range(5):
        a = math.radians(i * 72)
        s += circle(x + 11 * math.cos(a), y + 11 * math.sin(a), 9, c, "outline", 4)
    return s + circle(x, y, 7, "sun", "outline", 4)


def home_bg():
    s = rect(0, -OY, W, HT, 0, "sky", None, 0)
    rng = Rng(3)
    for i in range(6):
        s += cloud(80 + i * 240 + rng.uniform(-40, 40), rng.uniform(90, 240), rng.uniform(34, 50), "white", "outline", 6, 0.95)
    # more sky above for tall screens, a few slow clouds in it
    for x, y, k in ((260, -250, 44), (700, -120, 36), (1130, -300, 48), (480, -330, 30), (960, -40, 32)):
        s += cloud(x, y, k, "white", "outline", 6, 0.95)
    # sun in the top-right corner, where the lens wobbles
    s += circle(1210, 96, 120, "sun", None, 0, 0.35)
    s += circle(1210, 96, 84, "sun", "outline", 8)
    s += shine(1180, 66, 26, 12)
    s += hills(H + OY)
    # clinic building on the right, on the far hill: its door stays clear of the sound and
    # settings buttons in the bottom-right corner
    bx, by = 960, 330
    clinic = rect(bx, by + 40, 320, 300, 26, "cream", "outline", 8)
    clinic += poly([(bx - 26, by + 54), (bx + 160, by - 60), (bx + 346, by + 54)], "coral", "outline", 8)
    clinic += circle(bx + 160, by + 10, 34, "white", "outline", 6) + cross(bx + 160, by + 10, 22, "red", "outline", 4)
    clinic += rect(bx + 124, by + 200, 72, 140, 20, "sky_deep", "outline", 7)
    for wx in (bx + 30, bx + 230):
        clinic += rect(wx, by + 110, 64, 64, 14, "sky", "outline", 6) + line(wx + 32, by + 110, wx + 32, by + 174, "outline", 5)
    s += g(clinic, "translate(1150 575) scale(0.8) translate(%d %d)" % (-(bx + 160), -(by + 340)))
    # little tree and flowers on the left
    s += rect(210, 420, 30, 150, 12, "brown", "outline", 7)
    s += circle(225, 390, 86, "grass", "outline", 8) + circle(190, 370, 30, "mint", None, 0, 0.6)
    for x, y, c in ((400, 700, "pink"), (560, 712, "lavender"), (850, 704, "coral")):
        s += flower(x, y, c)
    for x, y in ((470, 742), (700, 748), (780, 738)):
        s += paw(x, y, 16, "white", "outline", 4, opacity=0.6)
    # the meadow goes on below for tall screens
    for x, y, c in ((470, 860, "sun"), (640, 920, "pink"), (820, 850, "lavender"), (560, 1040, "coral"),
                    (760, 1010, "sun"), (880, 960, "pink")):
        s += flower(x, y, c)
    for x, y in ((520, 950), (700, 860), (640, 1100)):
        s += paw(x, y, 16, "white", "outline", 4, opacity=0.6)
    s += title("Kids Vet", W / 2, 146, 1.28, ["coral", "sun", "mint", "sky_deep", "orange", "pink", "purple"])
    return tall_doc(s)


def wallpaper(base, dots, top=0, bottom=560):
    s = rect(0, top, W, bottom - top, 0, base, None, 0)
    for yy in range(30 - ((30 - top) // 180) * 180, bottom, 90):
        for xx in range(20 + (yy // 90 % 2) * 45, W, 90):
            s += paw(xx, yy, 13, dots, None, 0, opacity=0.45)
    return s


def select_bg():
    s = wallpaper("lavender", "white", -OY, 560)
    s += rect(0, 560, W, 220 + OY, 0, "sand", "outline", 8)
    for x in range(-40, W + 300, 120):
        s += line(x, 560, x - 60 * (220 + OY) / 220, 780 + OY, "brown", 4, 0.35)
    s += rect(-10, 548, W + 20, 22, 8, "white", "outline", 6)
    s += ellipse(700, 700, 520, 56, "shadow", None, 0)
    return tall_doc(s)


def game_bg():
    s = rect(0, -OY, W, HT, 0, "mint", None, 0)
    for x in range(0, W, 70):
        s += rect(x, -OY, 35, 520 + OY, 0, "white", None, 0, 0.18)
    s += rect(0, 500, W, 280 + OY, 0, "sky", "outline", 8)
    for x in range(0, W, 100):
        for y in range(500, 780 + OY, 70):
            s += rect(x + 4, y + 4, 92, 62, 10, "white", None, 0, 0.25)
    s += rect(0, 488, W, 24, 8, "white", "outline", 6)
    # wall things: clock, cross sign, bone poster (kept clear of the pet and the instruments)
    s += circle(560, 150, 52, "white", "outline", 8) + line(560, 150, 560, 116, "outline", 7) + line(560, 150, 584, 162, "outline", 7)
    s += rect(790, 70, 250, 100, 30, "white", "outline", 8) + cross(845, 120, 28, "red", "outline", 5)
    s += paw(925, 120, 20, "pink", "outline", 4) + heart(995, 117, 20, "coral", "outline", 5)
    s += rect(1226, 120, 140, 180, 20, "cream", "outline", 7) + bone(1296, 186, 84, 20, "bone", "outline", 4, -20)
    s += line(1254, 252, 1338, 252, "sky_deep", 8) + line(1254, 276, 1310, 276, "sky_deep", 8)
    s += rect(40, 120, 140, 180, 20, "cream", "outline", 7) + heart(110, 190, 30, "red", "outline", 5)
    # examination table under the pet
    s += rect(440, 500, 520, 60, 26, "white", "outline", 8)
    s += rect(460, 560, 30, 140, 12, "grey", "outline", 7) + rect(910, 560, 30, 140, 12, "grey", "outline", 7)
    s += rect(420, 690, 560, 26, 12, "charcoal", "outline", 7)
    s += rect(460, 510, 480, 12, 6, "sky", None, 0, 0.6)
    # shelf on the left where the instruments wait
    s += rect(150, 312, 250, 26, 12, "brown", "outline", 7)
    s += rect(150, 536, 250, 26, 12, "brown", "outline", 7)
    s += rect(170, 562, 24, 150, 10, "brown", "outline", 6) + rect(356, 562, 24, 150, 10, "brown", "outline", 6)
    # plant in the corner
    s += rect(1230, 600, 90, 100, 18, "coral", "outline", 7)
    for a in (-40, -10, 20, 50):
        s += g(ellipse(0, -50, 20, 50, "grass", "outline", 6), tr(1275, 600, a))
    return tall_doc(s)


def dress_bg():
    """The wall and the floor; the curtains run up to the top of the tall picture, so they
    meet the rail (its own picture, kept to the screen's top) at every shape."""
    s = rect(0, -OY, W, HT, 0, "pink", None, 0)
    for x in range(0, W, 80):
        s += rect(x, -OY, 40, 560 + OY, 0, "white", None, 0, 0.22)
    s += rect(0, 560, W, 220 + OY, 0, "purple", "outline", 8)
    s += ellipse(700, 640, 420, 70, "lavender", "outline", 8)
    s += ellipse(700, 640, 340, 48, "white", None, 0, 0.25)
    # curtains on both sides, straight above the design frame's top
    for side in (0, 1):
        x0 = 0 if side == 0 else W
        sgn = 1 if side == 0 else -1
        d = "M%d,%d L%d,%d L%d,0 Q%d,300 %d,560 L%d,560 Z" % (
            x0, -OY, x0 + sgn * 260, -OY, x0 + sgn * 260, x0 + sgn * 160, x0 + sgn * 230, x0)
        s += path(d, "red", "outline", 8)
        for k in (70, 140, 200):
            s += path("M%d,%d L%d,0 Q%d,300 %d,560" % (x0 + sgn * k, -OY, x0 + sgn * k, x0 + sgn * (k - 40),
                                                    x0 + sgn * (k - 10)), None, "coral", 8, 0.7)
        s += rect(x0 + sgn * 120 - 40, 300, 80, 24, 12, "sun", "outline", 6)
    rng = Rng(21)
    for i in range(10):
        s += star(rng.uniform(300, 1100), rng.uniform(130, 470), rng.uniform(10, 18), "sun", "outline", 4)
    # a few more on the wall that tall screens show above the frame
    for i in range(8):
        s += star(rng.uniform(300, 1100), rng.uniform(-300, 60), rng.uniform(10, 18), "sun", "outline", 4)
    return tall_doc(s)


# ---- decorations that keep to the top of the screen --------------------------
# Drawn apart from the backgrounds: the screens hang them from the visible top edge, so they
# stay there on tall screens, where the backgrounds' own top lies far above the frame.
RAIL_H = 56
BUNTING_H = 72


def dress_rail():
    """The curtain rail: a red pelmet with a gold trim, as wide as the backgrounds."""
    s = rect(-10, -10, W + 20, 52, 0, "red", "outline", 8)
    for x in range(30, W, 60):
        s += line(x, 0, x, 34, "coral", 6, 0.55)
    s += rect(-10, 34, W + 20, 14, 7, "sun", "outline", 5)
    for x in range(35, W, 70):
        s += circle(x, 41, 3, "white", None, 0, 0.7)
    return doc(W, RAIL_H, s)


def bunting_flags(x0, x1, hooks, sag, top, count, cols, size=24):
    """A string hung from `hooks` (x positions at height `top`) sagging by `sag` between
    them, with `count` flags spread from x0 to x1."""
    def rope_y(x):
        for a, b in zip(hooks, hooks[1:]):
            if a <= x <= b:
                t = (x - a) / float(b - a)
                return top + sag * 4 * t * (1 - t)
        return top
    d = "M%s,%s" % (n(hooks[0]), n(top))
    for a, b in zip(hooks, hooks[1:]):
        d += " Q%s,%s %s,%s" % (n((a + b) / 2.0), n(top + 2 * sag), n(b), n(top))
    s = path(d, None, "outline", 5, close=False)
    step = (x1 - x0) / float(count - 1) if count > 1 else 0
    for i in range(count):
        x = x0 + i * step
        y = rope_y(x)
        s += poly([(x - size, y - 2), (x + size, y - 2), (x, y + size * 1.6)], cols[i % len(cols)], "outline", 5)
        s += line(x - size * 0.5, y + 4, x - size * 0.15, y + size * 0.9, "white", 4, 0.45)
    return s


def dress_bunting():
    """Flags under the rail, pinned to it in swags across the whole width."""
    hooks = [0, 350, 700, 1050, 1400]
    s = bunting_flags(44, W - 44, hooks, 16, 8, 16, ["sun", "mint", "sky_deep", "white", "orange"])
    for x in hooks[1:-1]:
        s += circle(x, 8, 9, "sun", "outline", 5)
    return doc(W, BUNTING_H, s)


SELECT_BUNTING = (570, 110)  # covers x 355..925, y 100..210 of the selection's background


def select_bunting():
    """The pet selection's bunting, between the top corner buttons above the cards."""
    body = bunting_flags(400, 880, [366, 914], 29, 118, 7, ["coral", "sun", "mint", "sky_deep", "pink"])
    body += circle(366, 118, 8, "sun", "outline", 5) + circle(914, 118, 8, "sun", "outline", 5)
    return doc(SELECT_BUNTING[0], SELECT_BUNTING[1], g(body, "translate(-355 -100)"))


# ---- share screen -----------------------------------------------------------
# The photo (rotated 32 degrees anticlockwise about design (386, 293)) is cut to a window of
# 470 x 310 by the game and framed there; the background lies whole behind it, so the photo
# and its frame can sit anywhere on it.
WIN_W, WIN_H, WIN_ROT = 470, 310, -32


def window_path(cx, cy, w, h, r):
    # rounded rectangle centred on cx, cy, rotated like the photo
    pts = []
    d = "M%s,%s h%s a%s,%s 0 0 1 %s,%s v%s a%s,%s 0 0 1 %s,%s h%s a%s,%s 0 0 1 %s,%s v%s a%s,%s 0 0 1 %s,%s Z" % (
        n(-w / 2 + r), n(-h / 2), n(w - 2 * r), n(r), n(r), n(r), n(r), n(h - 2 * r), n(r), n(r), n(-r), n(r),
        n(-(w - 2 * r)), n(r), n(r), n(-r), n(-r), n(-(h - 2 * r)), n(r), n(r), n(r), n(-r))
    return d, "translate(%s %s) rotate(%s)" % (n(cx), n(cy), n(WIN_ROT))


def share_bg():
    body = rect(0, -OY, W, HT, 0, "sky", None, 0)
    rng = Rng(5)
    for i in range(60):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        body += circle(x, y, rng.uniform(6, 14), rng.choice(["white", "sun", "pink", "mint"]), None, 0, 0.6)
    for i in range(14):
        body += star(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(12, 22), rng.choice(["sun", "white", "pink"]), "outline", 4)
    # the same confetti above and below, for tall screens
    for top in (-OY, H):
        for i in range(30):
            x, y = rng.uniform(0, W), top + rng.uniform(0, OY)
            body += circle(x, y, rng.uniform(6, 14), rng.choice(["white", "sun", "pink", "mint"]), None, 0, 0.6)
        for i in range(7):
            body += star(rng.uniform(0, W), top + rng.uniform(0, OY), rng.uniform(12, 22), rng.choice(["sun", "white", "pink"]), "outline", 4)
    # a crayon box and crayons along the bottom-left, paws on the right
    for i, c in enumerate(("red", "orange", "sun", "grass", "sky_deep", "purple")):
        body += g(rect(-10, -70, 20, 110, 6, c, "outline", 5) + poly([(-10, -70), (10, -70), (0, -92)], c, "outline", 5), tr(90 + i * 26, 740, -10 + i * 4))
    return tall_doc(body)


def frame(k):
    """Photo frame k (1..3) around the window; a 1040 x 720 picture centred on the screen."""
    fw, fh = 1040, 720
    cx, cy = (fw - 960) / 2 + 386, (fh - 640) / 2 + (640 - 293)
    d_in, t = window_path(cx, cy, WIN_W - 8, WIN_H - 8, 14)
    border = 40
    d_out, _ = window_path(cx, cy, WIN_W + border * 2, WIN_H + border * 2, 34)
    colour = {1: "sun", 2: "pink", 3: "sky_deep"}[k]
    s = '<path d="%s %s" transform="%s" fill-rule="evenodd" %s/>' % (d_out, d_in, t,
        'fill="%s" stroke="#4A3B5C" stroke-width="8" stroke-linejoin="round"' % {"sun": "#FFD45C", "pink": "#FF9EC4", "sky_deep": "#4FA8E8"}[colour])
    deco = ""
    hw, hh = WIN_W / 2 + border / 2, WIN_H / 2 + border / 2
    steps = 7
    for i in range(steps + 1):
        for (x, y) in ((-hw + 2 * hw * i / steps, -hh), (-hw + 2 * hw * i / steps, hh)):
            deco += motif(k, x, y)
    for i in range(1, 5):
        for (x, y) in ((-hw, -hh + 2 * hh * i / 5), (hw, -hh + 2 * hh * i / 5)):
            deco += motif(k, x, y)
    s += g(deco, t)
    return doc(fw, fh, s)


def motif(k, x, y):
    if k == 1:
        return star(x, y, 15, "orange", "outline", 4)
    if k == 2:
        return heart(x, y, 13, "red", "outline", 4)
    return paw(x, y, 13, "white", "outline", 3)


def pictures():
    return [
        ("content/bg/bg_home.jpg", W, HT, home_bg()),
        ("content/bg/bg.jpg", W, HT, select_bg()),
        ("content/bg/bg_game.jpg", W, HT, game_bg()),
        ("content/bg/bg_dress.jpg", W, HT, dress_bg()),
        ("content/bg/dress_rail.png", W, RAIL_H, dress_rail()),
        ("content/bg/dress_bunting.png", W, BUNTING_H, dress_bunting()),
        ("content/bg/select_bunting.png", SELECT_BUNTING[0], SELECT_BUNTING[1], select_bunting()),
        ("content/share/share_bg.png", W, HT, share_bg()),
        ("content/share/1.png", 1040, 720, frame(1)),
        ("content/share/2.png", 1040, 720, frame(2)),
        ("content/share/3.png", 1040, 720, frame(3)),
    ]
