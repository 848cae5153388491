"""A tiny vector-drawing kit: shapes that know their own bounds, and pictures
rasterised through rsvg-convert.

Coordinates are those of the 960 x 640 design frame with y pointing down (SVG's
convention); the armature writer flips y when it turns them into bone data.
Every colour comes from assets/palette.json by name.
"""

import json
import math
import os
import subprocess

_PALETTE = None


def load_palette(path):
    global _PALETTE
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    _PALETTE = {k: v for k, v in data.items() if k != "comment"}
    return _PALETTE


def col(name):
    """Palette colour by name; the kit refuses colours outside the palette."""
    if name is None or name == "none":
        return "none"
    if name not in _PALETTE:
        raise KeyError("colour %r is not in the palette" % name)
    return _PALETTE[name]


OUTLINE_W = 6.0


def _fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Shape:
    """One SVG element plus the points that bound it."""

    def __init__(self, svg, pts, sw):
        self.svg = svg
        self.pts = pts
        self.sw = sw

    def bounds(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        h = self.sw / 2.0
        return (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)


def _style(fill, stroke, sw, opacity, cap="round"):
    parts = ['fill="%s"' % col(fill)]
    if fill not in (None, "none"):
        fc = col(fill)
        if len(fc) == 9:  # palette colours with alpha (the shadow)
            parts[0] = 'fill="%s" fill-opacity="%s"' % (fc[:7], _fmt(int(fc[7:], 16) / 255.0))
    if stroke:
        parts.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="%s"'
                     % (col(stroke), _fmt(sw), cap))
    if opacity is not None:
        parts.append('opacity="%s"' % _fmt(opacity))
    return " ".join(parts)


def circle(cx, cy, r, fill, stroke="outline", sw=OUTLINE_W, opacity=None):
    s = _style(fill, stroke, sw, opacity)
    return Shape('<circle cx="%s" cy="%s" r="%s" %s/>' % (_fmt(cx), _fmt(cy), _fmt(r), s),
                 [(cx - r, cy - r), (cx + r, cy + r)], sw if stroke else 0)


def ellipse(cx, cy, rx, ry, fill, stroke="outline", sw=OUTLINE_W, rot=0.0, opacity=None):
    s = _style(fill, stroke, sw, opacity)
    tr = ""
    if rot:
        tr = ' transform="rotate(%s %s %s)"' % (_fmt(rot), _fmt(cx), _fmt(cy))
    pts = []
    a = math.radians(rot)
    for i in range(16):
        t = 2 * math.pi * i / 16
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
    # 16 samples under-estimate the extremes a little; pad by 2 %.
    pts = [(cx + (p[0] - cx) * 1.03, cy + (p[1] - cy) * 1.03) for p in pts]
    return Shape('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s %s/>'
                 % (_fmt(cx), _fmt(cy), _fmt(rx), _fmt(ry), tr, s), pts, sw if stroke else 0)


def rrect(x, y, w, h, r, fill, stroke="outline", sw=OUTLINE_W, opacity=None):
    s = _style(fill, stroke, sw, opacity)
    return Shape('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>'
                 % (_fmt(x), _fmt(y), _fmt(w), _fmt(h), _fmt(r), s),
                 [(x, y), (x + w, y + h)], sw if stroke else 0)


def path(cmds, fill, stroke="outline", sw=OUTLINE_W, close=True, opacity=None, cap="round"):
    """cmds: ('M', x, y), ('L', x, y), ('Q', x1, y1, x, y), ('C', x1, y1, x2, y2, x, y)."""
    d = []
    pts = []
    for c in cmds:
        op, vals = c[0], c[1:]
        d.append(op + " " + " ".join(_fmt(v) for v in vals))
        for i in range(0, len(vals), 2):
            pts.append((vals[i], vals[i + 1]))
    if close:
        d.append("Z")
    s = _style(fill, stroke, sw, opacity, cap)
    return Shape('<path d="%s" %s/>' % (" ".join(d), s), pts, sw if stroke else 0)


def line(x1, y1, x2, y2, stroke="outline", sw=OUTLINE_W, opacity=None):
    return path([("M", x1, y1), ("L", x2, y2)], None, stroke, sw, close=False, opacity=opacity)


def polyline(points, stroke="outline", sw=OUTLINE_W, opacity=None):
    cmds = [("M",) + tuple(points[0])] + [("L",) + tuple(p) for p in points[1:]]
    return path(cmds, None, stroke, sw, close=False, opacity=opacity)


def smooth_blob(points, fill, stroke="outline", sw=OUTLINE_W, opacity=None):
    """A closed, rounded shape through the given points (Catmull-Rom turned into cubics)."""
    n = len(points)
    cmds = [("M",) + tuple(points[0])]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        cmds.append(("C", c1[0], c1[1], c2[0], c2[1], p2[0], p2[1]))
    return path(cmds, fill, stroke, sw, close=True, opacity=opacity)


def smooth_open(points, stroke="outline", sw=OUTLINE_W, opacity=None, fill=None):
    """An open rounded stroke through the given points."""
    n = len(points)
    cmds = [("M",) + tuple(points[0])]
    for i in range(n - 1):
        p0 = points[i - 1] if i > 0 else points[i]
        p1, p2 = points[i], points[i + 1]
        p3 = points[i + 2] if i + 2 < n else points[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        cmds.append(("C", c1[0], c1[1], c2[0], c2[1], p2[0], p2[1]))
    return path(cmds, fill, stroke, sw, close=False, opacity=opacity)


def raw(svg, pts, sw=0):
    return Shape(svg, pts, sw)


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


def rasterise(picture, svg_path, png_path):
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(picture.svg())
    subprocess.run(["rsvg-convert", "-f", "png", "-o", png_path, svg_path], check=True)


def rot_pt(p, c, deg):
    a = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a))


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
