"""Tiny SVG toolkit for the game's flat art: palette colours, outlined shapes, motifs.

Every picture is a function returning SVG text; all numbers are written with at most
two decimals so the sources stay readable and the output is deterministic.
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

with open(os.path.join(ROOT, "assets", "palette.json"), encoding="utf-8") as fh:
    PAL = {k: v for k, v in json.load(fh).items() if k != "comment"}

OUT = PAL["outline"]


def col(name):
    """A palette colour by name; anything not in the palette is a mistake."""
    if name in PAL:
        return PAL[name]
    raise KeyError("colour not in palette: " + name)


def n(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def doc(w, h, body):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
        'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body)
    )


def _paint(fill, stroke, sw, opacity=None, extra=""):
    a = []
    if fill is None:
        a.append('fill="none"')
    else:
        fc = col(fill) if not fill.startswith("#") else fill
        if fill == "shadow":
            a.append('fill="#000000" fill-opacity="0.13"')
        else:
            a.append('fill="%s"' % fc)
    if stroke:
        sc = col(stroke) if not stroke.startswith("#") else stroke
        a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (sc, n(sw)))
    if opacity is not None:
        a.append('opacity="%s"' % n(opacity))
    if extra:
        a.append(extra)
    return " ".join(a)


def circle(cx, cy, r, fill="white", stroke="outline", sw=6, opacity=None, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (n(cx), n(cy), n(r), _paint(fill, stroke, sw, opacity, extra))


def ellipse(cx, cy, rx, ry, fill="white", stroke="outline", sw=6, opacity=None, extra=""):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (
        n(cx), n(cy), n(rx), n(ry), _paint(fill, stroke, sw, opacity, extra))


def rect(x, y, w, h, r=0, fill="white", stroke="outline", sw=6, opacity=None, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
        n(x), n(y), n(w), n(h), n(r), _paint(fill, stroke, sw, opacity, extra))


def path(d, fill="white", stroke="outline", sw=6, opacity=None, extra=""):
    return '<path d="%s" %s/>' % (d, _paint(fill, stroke, sw, opacity, extra))


def poly(pts, fill="white", stroke="outline", sw=6, opacity=None, closed=True, extra=""):
    tag = "polygon" if closed else "polyline"
    p = " ".join("%s,%s" % (n(x), n(y)) for x, y in pts)
    return '<%s points="%s" %s/>' % (tag, p, _paint(fill if closed else None, stroke, sw, opacity, extra))


def line(x1, y1, x2, y2, stroke="outline", sw=6, opacity=None):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
        n(x1), n(y1), n(x2), n(y2), _paint(None, stroke, sw, opacity))


def g(body, tr="", opacity=None):
    a = ' transform="%s"' % tr if tr else ""
    if opacity is not None:
        a += ' opacity="%s"' % n(opacity)
    return "<g%s>%s</g>" % (a, body)


def tr(x=0, y=0, rot=0, s=1):
    t = "translate(%s %s)" % (n(x), n(y))
    if rot:
        t += " rotate(%s)" % n(rot)
    if s != 1:
        t += " scale(%s)" % n(s)
    return t


def outlined_stroke(d, colour, width, outline=10, highlight=True):
    """A thick rounded stroke with the soft outline around it (used for lettering, tubes)."""
    s = path(d, None, "outline", width + outline)
    s += path(d, None, colour, width)
    if highlight:
        s += path(d, None, "white", max(2, width * 0.22), opacity=0.45,
                  extra='transform="translate(%s %s)"' % (n(-width * 0.12), n(-width * 0.18)))
    return s


# ---- motifs ---------------------------------------------------------------

def star_pts(cx, cy, r_out, r_in, k=5, rot=-90):
    pts = []
    for i in range(k * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / k)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r, fill="sun", stroke="outline", sw=5, inner=0.5, k=5, rot=-90):
    # rounded corners come from the round line join
    return poly(star_pts(cx, cy, r, r * inner, k, rot), fill, stroke, sw)


def heart(cx, cy, s, fill="red", stroke="outline", sw=5):
    # heart of width ~2s centred at cx, cy
    d = ("M{x},{yb} C{x1},{y1} {x2},{y2} {x},{yt} C{x3},{y2} {x4},{y1} {x},{yb} Z").format(
        x=n(cx), yb=n(cy + s * 0.9), x1=n(cx - s * 1.6), y1=n(cy), x2=n(cx - s * 0.6),
        y2=n(cy - s * 1.05), yt=n(cy - s * 0.35), x3=n(cx + s * 0.6), x4=n(cx + s * 1.6))
    return path(d, fill, stroke, sw)


def paw(cx, cy, s, fill="brown", stroke="outline", sw=4, opacity=None):
    b = ellipse(cx, cy + s * 0.35, s * 0.62, s * 0.5, fill, stroke, sw)
    for dx, dy in ((-0.62, -0.3), (-0.22, -0.68), (0.22, -0.68), (0.62, -0.3)):
        b += ellipse(cx + dx * s, cy + dy * s, s * 0.2, s * 0.26, fill, stroke, sw)
    return g(b, opacity=opacity)


def bone(cx, cy, length, thick, fill="bone", stroke="outline", sw=5, rot=0):
    L = length / 2.0
    r = thick * 0.55
    body = rect(-L, -thick / 2, length, thick, thick / 2, fill, None, 0)
    knobs = "".join(circle(x, y, r, fill, None, 0) for x in (-L, L) for y in (-thick * 0.45, thick * 0.45))
    outline = "".join(circle(x, y, r, None, stroke, sw * 2) for x in (-L, L) for y in (-thick * 0.45, thick * 0.45))
    outline += rect(-L, -thick / 2, length, thick, thick / 2, None, stroke, sw * 2)
    return g(outline + body + knobs, tr(cx, cy, rot))


def cross(cx, cy, s, fill="red", stroke="outline", sw=5):
    a = s * 0.34
    pts = [(-a, -s), (a, -s), (a, -a), (s, -a), (s, a), (a, a), (a, s), (-a, s), (-a, a), (-s, a), (-s, -a), (-a, -a)]
    return poly([(cx + x, cy + y) for x, y in pts], fill, stroke, sw)


def cloud(cx, cy, s, fill="white", stroke="outline", sw=6, opacity=None):
    d = ("M{a},{b} C{c},{b} {c},{d} {e},{f} C{e},{g} {h},{g} {i},{j} C{k},{l} {m},{l} {o},{j} "
         "C{p},{g} {q},{g} {q},{f} C{r},{d} {r},{b} {a},{b} Z").format(
        a=n(cx - s * 1.4), b=n(cy + s * 0.5), c=n(cx - s * 1.9), d=n(cy - s * 0.3), e=n(cx - s * 1.0),
        f=n(cy - s * 0.35), g=n(cy - s * 1.0), h=n(cx - s * 0.6), i=n(cx - s * 0.2), j=n(cy - s * 0.8),
        k=n(cx + 0.1 * s), l=n(cy - s * 1.35), m=n(cx + s * 0.8), o=n(cx + s * 0.9), p=n(cx + s * 1.0),
        q=n(cx + s * 1.3), r=n(cx + s * 1.95))
    return path(d, fill, stroke, sw, opacity)


def shine(cx, cy, rx, ry, rot=-30, opacity=0.45):
    """The soft white highlight that makes flat shapes read as round and friendly."""
    return ellipse(0, 0, rx, ry, "white", None, 0, opacity, 'transform="translate(%s %s) rotate(%s)"' % (n(cx), n(cy), n(rot)))


def ground_shadow(cx, cy, rx, ry):
    return ellipse(cx, cy, rx, ry, "shadow", None, 0)


def rotate_pt(x, y, deg, cx=0, cy=0):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


class Rng:
    """Small deterministic generator (same sequence on every machine)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.s
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.s = x & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]
