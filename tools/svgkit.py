"""The game's one SVG kit, shared by the screen and the pet generators: palette colours,
outlined flat shapes, the motifs, and pictures rasterised through rsvg-convert.

Every element builder returns a Shape: the SVG text itself (a str, so elements join and
format like text) that also knows the points bounding it, for pictures that size themselves.
Coordinates have y pointing down (SVG's convention). All numbers are written with at most
two decimals, so the sources stay readable and the output is deterministic.
"""
import json
import math
import os
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

PAL = {}


def load_palette(path=os.path.join(ROOT, "assets", "palette.json")):
    """(Re)reads the palette; every colour of the game comes from it by name."""
    with open(path, encoding="utf-8") as fh:
        data = json.load(fh)
    PAL.clear()
    PAL.update({k: v for k, v in data.items() if k != "comment"})
    return PAL


load_palette()
OUT = PAL["outline"]
OUTLINE_W = 6.0


def col(name):
    """A palette colour by name ("#..." passes as it is); anything else is a mistake."""
    if name is None or name == "none":
        return "none"
    if name.startswith("#"):
        return name
    if name in PAL:
        return PAL[name]
    raise KeyError("colour not in palette: %r" % name)


def n(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Shape(str):
    """One SVG element as text, plus the points that bound it."""

    def __new__(cls, svg, pts=(), sw=0):
        shape = super().__new__(cls, svg)
        shape.pts = list(pts)
        shape.sw = sw
        return shape

    @property
    def svg(self):
        return str(self)

    def bounds(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        h = self.sw / 2.0
        return (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)


def _paint(fill, stroke, sw, opacity=None, extra="", cap="round"):
    a = []
    fc = col(fill)
    if len(fc) == 9:  # palette colours with alpha (the shadow)
        a.append('fill="%s" fill-opacity="%s"' % (fc[:7], n(int(fc[7:], 16) / 255.0)))
    else:
        a.append('fill="%s"' % fc)
    if stroke:
        a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="%s"'
                 % (col(stroke), n(sw), cap))
    if opacity is not None:
        a.append('opacity="%s"' % n(opacity))
    if extra:
        a.append(extra)
    return " ".join(a)


def _edge(stroke, sw):
    return sw if stroke else 0


def doc(w, h, body):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
        'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (w, h, w, h, body)
    )


def circle(cx, cy, r, fill="white", stroke="outline", sw=OUTLINE_W, opacity=None, extra=""):
    return Shape('<circle cx="%s" cy="%s" r="%s" %s/>'
                 % (n(cx), n(cy), n(r), _paint(fill, stroke, sw, opacity, extra)),
                 [(cx - r, cy - r), (cx + r, cy + r)], _edge(stroke, sw))


def ellipse(cx, cy, rx, ry, fill="white", stroke="outline", sw=OUTLINE_W, opacity=None, extra="",
            rot=0.0):
    tr_ = ' transform="rotate(%s %s %s)"' % (n(rot), n(cx), n(cy)) if rot else ""
    pts = []
    a = math.radians(rot)
    for i in range(16):
        t = 2 * math.pi * i / 16
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
    # 16 samples under-estimate the extremes a little; pad by 3 %.
    pts = [(cx + (p[0] - cx) * 1.03, cy + (p[1] - cy) * 1.03) for p in pts]
    return Shape('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s %s/>'
                 % (n(cx), n(cy), n(rx), n(ry), tr_, _paint(fill, stroke, sw, opacity, extra)),
                 pts, _edge(stroke, sw))


def rect(x, y, w, h, r=0, fill="white", stroke="outline", sw=OUTLINE_W, opacity=None, extra=""):
    return Shape('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>'
                 % (n(x), n(y), n(w), n(h), n(r), _paint(fill, stroke, sw, opacity, extra)),
                 [(x, y), (x + w, y + h)], _edge(stroke, sw))


rrect = rect  # the pets' name for the rounded rectangle


def path(d, fill="white", stroke="outline", sw=OUTLINE_W, opacity=None, extra="", close=True,
         cap="round"):
    """d: SVG path data as text, or commands ('M', x, y), ('L', x, y), ('Q', x1, y1, x, y),
    ('C', x1, y1, x2, y2, x, y) whose points bound the shape (closed unless close=False)."""
    pts = []
    if not isinstance(d, str):
        parts = []
        for c in d:
            op, vals = c[0], c[1:]
            parts.append(op + " " + " ".join(n(v) for v in vals))
            for i in range(0, len(vals), 2):
                pts.append((vals[i], vals[i + 1]))
        if close:
            parts.append("Z")
        d = " ".join(parts)
    return Shape('<path d="%s" %s/>' % (d, _paint(fill, stroke, sw, opacity, extra, cap)), pts,
                 _edge(stroke, sw))


def poly(pts, fill="white", stroke="outline", sw=OUTLINE_W, opacity=None, closed=True, extra=""):
    tag = "polygon" if closed else "polyline"
    p = " ".join("%s,%s" % (n(x), n(y)) for x, y in pts)
    return Shape('<%s points="%s" %s/>' % (tag, p, _paint(fill if closed else None, stroke, sw,
                                                          opacity, extra)),
                 pts, _edge(stroke, sw))


def line(x1, y1, x2, y2, stroke="outline", sw=OUTLINE_W, opacity=None):
    return Shape('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>'
                 % (n(x1), n(y1), n(x2), n(y2), _paint(None, stroke, sw, opacity)),
                 [(x1, y1), (x2, y2)], sw)


def segment(x1, y1, x2, y2, stroke="outline", sw=OUTLINE_W, opacity=None):
    """A straight stroke written as a path."""
    return path([("M", x1, y1), ("L", x2, y2)], None, stroke, sw, close=False, opacity=opacity)


def polyline(points, stroke="outline", sw=OUTLINE_W, opacity=None):
    cmds = [("M",) + tuple(points[0])] + [("L",) + tuple(p) for p in points[1:]]
    return path(cmds, None, stroke, sw, close=False, opacity=opacity)


def _through(points, closed):
    """Catmull-Rom through the points, as cubic path commands."""
    count = len(points)
    cmds = [("M",) + tuple(points[0])]
    for i in range(count if closed else count - 1):
        if closed:
            p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % count], points[(i + 2) % count]
        else:
            p0 = points[i - 1] if i > 0 else points[i]
            p1, p2 = points[i], points[i + 1]
            p3 = points[i + 2] if i + 2 < count else points[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        cmds.append(("C", c1[0], c1[1], c2[0], c2[1], p2[0], p2[1]))
    return cmds


def smooth_blob(points, fill, stroke="outline", sw=OUTLINE_W, opacity=None):
    """A closed, rounded shape through the given points."""
    return path(_through(points, True), fill, stroke, sw, close=True, opacity=opacity)


def smooth_open(points, stroke="outline", sw=OUTLINE_W, opacity=None, fill=None):
    """An open rounded stroke through the given points."""
    return path(_through(points, False), fill, stroke, sw, close=False, opacity=opacity)


def raw(svg, pts, sw=0):
    return Shape(svg, pts, sw)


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


_CLIP_ID = [0]


def clip_group(clip_shape, shapes):
    """Draw shapes only inside clip_shape (which itself is not drawn)."""
    _CLIP_ID[0] += 1
    cid = "c%d" % _CLIP_ID[0]
    inner = "".join(s.svg for s in shapes)
    svg = '<defs><clipPath id="%s">%s</clipPath></defs><g clip-path="url(#%s)">%s</g>' % (
        cid, clip_shape.svg, cid, inner)
    return Shape(svg, clip_shape.pts, clip_shape.sw)


def tube(points, width, fill, edge="outline", sw=OUTLINE_W):
    """A rounded tube along the points: an outline stroke with the fill stroke on top."""
    return [smooth_open(points, edge, width + 2 * sw), smooth_open(points, fill, width)]


def outlined_stroke(d, colour, width, outline=10, highlight=True):
    """A thick rounded stroke with the soft outline around it (used for lettering, tubes)."""
    s = path(d, None, "outline", width + outline)
    s += path(d, None, colour, width)
    if highlight:
        s += path(d, None, "white", max(2, width * 0.22), opacity=0.45,
                  extra='transform="translate(%s %s)"' % (n(-width * 0.12), n(-width * 0.18)))
    return s


def rotate_pt(x, y, deg, cx=0, cy=0):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


def rot_pt(p, c, deg):
    return rotate_pt(p[0], p[1], deg, c[0], c[1])


# ---- pictures -------------------------------------------------------------

class Picture:
    """A list of shapes that becomes one PNG; its place in the design frame is kept."""

    def __init__(self, name, shapes, pad=3, box=None):
        self.name = name
        self.shapes = [s for s in shapes if s is not None]
        self.pad = pad
        self.box = box  # force bounds (x0, y0, x1, y1) when the picture's size is a contract

    def bounds(self):
        if self.box:
            x0, y0, x1, y1 = self.box
        else:
            b = [s.bounds() for s in self.shapes]
            x0 = min(v[0] for v in b) - self.pad
            y0 = min(v[1] for v in b) - self.pad
            x1 = max(v[2] for v in b) + self.pad
            y1 = max(v[3] for v in b) + self.pad
        x0, y0 = math.floor(x0), math.floor(y0)
        x1, y1 = math.ceil(x1), math.ceil(y1)
        # even sizes keep the centre on a whole pixel
        if (x1 - x0) % 2:
            x1 += 1
        if (y1 - y0) % 2:
            y1 += 1
        return x0, y0, x1, y1

    def centre(self):
        x0, y0, x1, y1 = self.bounds()
        return ((x0 + x1) / 2.0, (y0 + y1) / 2.0)

    def size(self):
        x0, y0, x1, y1 = self.bounds()
        return (x1 - x0, y1 - y0)

    def svg(self):
        x0, y0, x1, y1 = self.bounds()
        w, h = x1 - x0, y1 - y0
        body = "\n".join("  " + s.svg for s in self.shapes)
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="%d %d %d %d">\n%s\n</svg>\n' % (w, h, x0, y0, w, h, body))


def rasterise(picture, svg_path, png_path, png_2x_path=None):
    """Writes the picture's SVG and its PNG; with png_2x_path also a copy at twice the pixels."""
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(picture.svg())
    subprocess.run(["rsvg-convert", "-f", "png", "-o", png_path, svg_path], check=True)
    if png_2x_path:
        os.makedirs(os.path.dirname(png_2x_path), exist_ok=True)
        subprocess.run(["rsvg-convert", "-f", "png", "-z", "2", "-o", png_2x_path, svg_path],
                       check=True)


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
    return ellipse(0, 0, rx, ry, "white", None, 0, opacity,
                   'transform="translate(%s %s) rotate(%s)"' % (n(cx), n(cy), n(rot)))


def ground_shadow(cx, cy, rx, ry):
    return ellipse(cx, cy, rx, ry, "shadow", None, 0)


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
