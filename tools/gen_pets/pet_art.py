"""The pets, drawn part by part in the design frame (y down).

Each part becomes one bone of the pet's armature: a pivot (where it turns), a
parent, and one or more display pictures. The list order is the drawing order.
"""

from svgkit import (Picture, circle, clip_group, ellipse, segment, path, rrect, smooth_blob,
                 smooth_open, tube, OUTLINE_W)


class Part:
    def __init__(self, name, pivot, displays, parent=None):
        self.name = name
        self.pivot = pivot
        self.displays = displays
        self.parent = parent


def _geom(p):
    tx, ty, trx, try_ = p["torso"]
    hx, hy, hrx, hry = p["head"]
    return tx, ty, trx, try_, hx, hy, hrx, hry


def torso_shape(p, fill, stroke="outline", sw=OUTLINE_W, opacity=None):
    tx, ty, rx, ry, *_ = _geom(p)
    return rrect(tx - rx, ty - ry, 2 * rx, 2 * ry, ry * 0.95, fill, stroke, sw, opacity=opacity)


def leg_shapes(p, x, fill, far=False, socks=None):
    w = p["leg_w"]
    top, ground = p["leg_top"], p["ground"]
    shapes = [rrect(x - w / 2, top, w, ground - top - 6, w / 2, fill)]
    paw_fill = socks or fill
    shapes.append(ellipse(x - w * 0.08, ground - 14, w * 0.62, 17, paw_fill))
    if socks:
        shapes.append(rrect(x - w / 2 + 3, ground - 62, w - 6, 46, 8, socks, None))
        shapes.append(segment(x - w / 2, ground - 62, x + w / 2, ground - 62, "outline", 4))
    # toes
    for dx in (-0.22, 0.1):
        shapes.append(segment(x + dx * w, ground - 22, x + dx * w, ground - 9, "outline", 4))
    if far:
        shapes.append(rrect(x - w / 2, top, w, ground - top - 6, w / 2, "shadow", None))
        shapes.append(ellipse(x - w * 0.08, ground - 14, w * 0.62, 17, "shadow", None))
    return shapes


def ear_shapes(p, side, fill=None, inner="pink"):
    """side -1 = left on screen, +1 = right. Returns (pivot, shapes)."""
    *_, hx, hy, hrx, hry = _geom(p)
    fill = fill or p["ear_colour"]
    kind = p["ears"]
    if kind == "floppy":
        ax, ay = hx + side * hrx * 0.62, hy - hry * 0.72
        pts = [(ax - side * 14, ay - 6), (ax + side * 40, ay - 4), (ax + side * 62, ay + 60),
               (ax + side * 56, ay + 140), (ax + side * 22, ay + 156), (ax - side * 6, ay + 110),
               (ax - side * 18, ay + 40)]
        return (ax, ay), [smooth_blob(pts, fill)]
    if kind == "button":
        # short ears that stand up a little and fold forward, tips flopping down over the head
        ax, ay = hx + side * hrx * 0.6, hy - hry * 0.72
        flap = [(ax - side * 30, ay + 4), (ax - side * 16, ay - 18), (ax + side * 14, ay - 26),
                (ax + side * 40, ay - 14), (ax + side * 44, ay + 10), (ax + side * 30, ay + 38),
                (ax + side * 8, ay + 52), (ax - side * 10, ay + 30)]
        fold = smooth_open([(ax - side * 22, ay - 6), (ax + side * 6, ay - 14), (ax + side * 36, ay - 4)],
                           "outline", 4)
        return (ax, ay), [smooth_blob(flap, fill), fold]
    # cat
    ax, ay = hx + side * hrx * 0.56, hy - hry * 0.58
    tip = (ax + side * 22, ay - 92)
    outer = [(ax - side * 46, ay + 12), (tip[0] - side * 8, tip[1] + 6), (tip[0] + side * 4, tip[1] + 4),
             (ax + side * 46, ay + 8)]
    inner_pts = [(ax - side * 24, ay + 2), (tip[0] - side * 4, tip[1] + 30), (ax + side * 28, ay)]
    return (ax, ay), [smooth_blob(outer, fill), smooth_blob(inner_pts, inner, None)]


def head_shapes(p):
    tx, ty, trx, try_, hx, hy, hrx, hry = _geom(p)
    shapes = [ellipse(hx, hy, hrx, hry, p["fur"])]
    if p["kind"] == "dog":
        mw, mh = p.get("muzzle", (0.52, 0.36))
        shapes.append(ellipse(hx, hy + hry * 0.42, hrx * mw, hry * mh, p["belly"], "outline", 4))
        if p["pattern"] == "spots":
            shapes.insert(1, clip_group(ellipse(hx, hy, hrx, hry, p["fur"], None),
                                        [ellipse(hx + hrx * 0.4, hy - hry * 0.14, hrx * 0.3, hry * 0.3,
                                                 p["patch"], None)]))
        if p["pattern"] == "saddle":
            shapes.insert(1, clip_group(ellipse(hx, hy, hrx, hry, p["fur"], None),
                                        [ellipse(hx, hy - hry * 1.05, hrx * 0.5, hry * 0.45, p["patch"], None)]))
    else:
        if p["pattern"] == "tabby":
            stripes = [smooth_open([(hx + dx, hy - hry * 1.02), (hx + dx * 1.1, hy - hry * 0.62)],
                                   p["patch"], 9) for dx in (-22, 0, 22)]
            shapes.insert(1, clip_group(ellipse(hx, hy, hrx, hry, p["fur"], None), stripes))
        for s in (-1, 1):
            shapes.append(ellipse(hx + s * hrx * 0.17, hy + hry * 0.42, hrx * 0.2, hry * 0.17,
                                  p["belly"], "outline", 4))
        for s in (-1, 1):
            for dy, ang in ((0.34, -6), (0.46, 6)):
                x0 = hx + s * hrx * 0.36
                y0 = hy + hry * dy
                shapes.append(segment(x0, y0, x0 + s * hrx * 0.55, y0 + ang, "outline", 3.5))
    for s in (-1, 1):
        shapes.append(ellipse(hx + s * hrx * 0.58, hy + hry * 0.3, hrx * 0.13, hry * 0.09, "pink", None,
                              opacity=0.8))
    if p.get("collar"):
        # the collar shows as a band under the chin, with its tag hanging in front
        shapes.insert(0, smooth_blob([(hx - hrx * 0.72, hy + hry * 0.62), (hx, hy + hry * 0.92),
                                      (hx + hrx * 0.72, hy + hry * 0.62), (hx + hrx * 0.66, hy + hry * 0.92),
                                      (hx, hy + hry * 1.2), (hx - hrx * 0.66, hy + hry * 0.92)], p["collar"]))
        shapes.append(circle(hx + hrx * 0.1, hy + hry * 1.16, hry * 0.12, "sun", "outline", 4))
    return shapes


def eye_pictures(p, side, key):
    *_, hx, hy, hrx, hry = _geom(p)
    ex, ey = hx + side * hrx * 0.33, hy - hry * 0.08
    rx, ry = (hrx * 0.14, hry * 0.18) if p["kind"] == "cat" else (hrx * 0.11, hry * 0.15)
    iris = "grass" if p["kind"] == "cat" else "outline"
    opened = [ellipse(ex, ey, rx, ry, "white", "outline", 4)]
    if p["kind"] == "cat":
        opened.append(ellipse(ex, ey + 1, rx * 0.8, ry * 0.85, iris, None))
        opened.append(ellipse(ex, ey + 1, rx * 0.3, ry * 0.7, "outline", None))
    else:
        opened.append(ellipse(ex, ey + 2, rx * 0.82, ry * 0.82, iris, None))
    opened.append(circle(ex - rx * 0.3, ey - ry * 0.35, rx * 0.3, "white", None))
    closed = [smooth_open([(ex - rx * 1.1, ey), (ex, ey + ry * 0.55), (ex + rx * 1.1, ey)], "outline", 6)]
    box = (ex - rx - 5, ey - ry - 5, ex + rx + 5, ey + ry + 5)
    return (ex, ey), [Picture("%s_eye_%s_open" % (key, "l" if side < 0 else "r"), opened, box=box),
                      Picture("%s_eye_%s_closed" % (key, "l" if side < 0 else "r"), closed, box=box)]


def nose_picture(p):
    *_, hx, hy, hrx, hry = _geom(p)
    if p["kind"] == "dog":
        nx, ny = hx, hy + hry * 0.22
        sw, sh = p.get("nose_size", (0.2, 0.13))
        w, h = hrx * sw, hry * sh
    else:
        nx, ny = hx, hy + hry * 0.24
        w, h = hrx * 0.1, hry * 0.07
    shape = smooth_blob([(nx - w, ny - h), (nx + w, ny - h), (nx + w * 0.3, ny + h), (nx - w * 0.3, ny + h)],
                        p["nose"], "outline", 4)
    shine = ellipse(nx - w * 0.35, ny - h * 0.35, w * 0.25, h * 0.25, "white", None, opacity=0.7)
    return (nx, ny), [Picture(p["key"] + "_nose", [shape, shine])]


def mouth_pictures(p):
    *_, hx, hy, hrx, hry = _geom(p)
    mx, my = hx, hy + hry * 0.42
    w = hrx * (0.22 if p["kind"] == "dog" else 0.16)
    smile = [smooth_open([(mx - w, my - 4), (mx - w * 0.5, my + 8), (mx, my - 2)], "outline", 4.5),
             smooth_open([(mx, my - 2), (mx + w * 0.5, my + 8), (mx + w, my - 4)], "outline", 4.5),
             segment(mx, my - 14, mx, my - 2, "outline", 4.5)]
    open_ = [smooth_blob([(mx - w, my - 6), (mx + w, my - 6), (mx + w * 0.7, my + 24), (mx - w * 0.7, my + 24)],
                         "outline", "outline", 4),
             ellipse(mx, my + 15, w * 0.55, 8, "coral", None)]
    tongue = smile[:2] + [segment(mx, my - 14, mx, my - 2, "outline", 4.5),
                          path([("M", mx - w * 0.45, my + 2), ("Q", mx - w * 0.5, my + 34, mx, my + 34),
                                ("Q", mx + w * 0.5, my + 34, mx + w * 0.45, my + 2)], "pink", "outline", 4),
                          segment(mx, my + 8, mx, my + 24, "coral", 3)]
    box = (mx - w - 8, my - 20, mx + w + 8, my + 40)
    key = p["key"]
    return (mx, my), [Picture(key + "_mouth_smile", smile, box=box), Picture(key + "_mouth_open", open_, box=box),
                      Picture(key + "_mouth_tongue", tongue, box=box)]


def tail_picture(p, fill=None, xray=False):
    pts = [tuple(v) for v in p["tail_pts"]]
    fill = fill or p["fur"]
    if p["tail"] == "dog_stub":
        shape = stub_tail(pts, 40, 26, fill)
        shapes = [shape]
        if not xray:
            # the tip dipped in the patch colour, clipped to the tail
            tip = pts[-1]
            shapes.append(clip_group(stub_tail(pts, 40, 26, fill, None),
                                     [circle(tip[0], tip[1] - 4, 22, p["patch"], None)]))
            shapes.append(stub_tail(pts, 40, 26, "none"))
        return pts[0], shapes
    width = {"dog_long": 30, "cat_s": 24}[p["tail"]]
    shapes = tube(pts, width, fill)
    if not xray:
        if p["key"] == "cat1":
            shapes += tube(pts[-2:], width, "charcoal")[1:]
        if p["pattern"] == "tabby":
            for i in range(1, len(pts) - 1):
                x, y = pts[i]
                shapes.append(circle(x, y, width * 0.28, p["patch"], None))
    return pts[0], shapes


def stub_tail(pts, w0, w1, fill, stroke="outline"):
    """A short, thick dog tail along the points: wide at the root, a round tip."""
    import math
    left, right = [], []
    n = len(pts)
    for i, (x, y) in enumerate(pts):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        d = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / d, dx / d
        w = (w0 + (w1 - w0) * i / (n - 1)) / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    (x0, y0), (x1, y1) = pts[-2], pts[-1]
    d = math.hypot(x1 - x0, y1 - y0)
    tip = (x1 + (x1 - x0) / d * w1 * 0.55, y1 + (y1 - y0) / d * w1 * 0.55)
    return smooth_blob(left + [tip] + right[::-1], fill, stroke)


def torso_pictures(p):
    tx, ty, rx, ry, *_ = _geom(p)
    inner = []
    inner.append(ellipse(tx - rx * 0.1, ty + ry * 0.72, rx * 0.7, ry * 0.42, p["belly"], None))
    if p["pattern"] == "saddle":
        inner.append(ellipse(tx + rx * 0.15, ty - ry * 0.95, rx * 0.62, ry * 0.55, p["patch"], None))
    if p["pattern"] == "spots":
        for (dx, dy, sx, sy) in ((-0.3, -0.45, 0.2, 0.28), (0.35, -0.2, 0.26, 0.32), (0.0, 0.3, 0.12, 0.16),
                                 (0.75, 0.35, 0.14, 0.18)):
            inner.append(ellipse(tx + dx * rx, ty + dy * ry, sx * rx, sy * ry, p["patch"], None))
    if p["pattern"] == "tabby":
        for dx in (-0.55, -0.25, 0.05, 0.35, 0.62):
            x = tx + dx * rx
            inner.append(smooth_open([(x - 6, ty - ry * 1.05), (x + 4, ty - ry * 0.55), (x - 2, ty - ry * 0.25)],
                                     p["patch"], 11))
    # haunch and shoulder curves suggest the legs joining the body
    hx = p["legs"]["near_hind"]
    fx = p["legs"]["near_front"]
    lines = [smooth_open([(hx - rx * 0.3, ty + ry * 0.92), (hx - rx * 0.27, ty + ry * 0.45),
                          (hx - rx * 0.12, ty + ry * 0.1)], "outline", 4.5),
             smooth_open([(fx + rx * 0.16, ty + ry * 0.92), (fx + rx * 0.2, ty + ry * 0.35)], "outline", 4.5)]
    shapes = [torso_shape(p, p["fur"], None), clip_group(torso_shape(p, p["fur"], None), inner)]
    shapes += lines
    shapes.append(torso_shape(p, "none"))
    return (tx, ty), [Picture(p["key"] + "_body", shapes)]


# ---- body-area pictures -------------------------------------------------------------------


def leg_bone_shapes(x, y0, y1, w, fill="bone", stroke="outline", sw=4, opacity=None):
    r = w * 0.5
    return [rrect(x - w * 0.3, y0, w * 0.6, y1 - y0, w * 0.3, fill, stroke, sw, opacity),
            circle(x - r * 0.45, y0 + 2, r * 0.55, fill, stroke, sw, opacity),
            circle(x + r * 0.45, y0 + 2, r * 0.55, fill, stroke, sw, opacity),
            circle(x - r * 0.45, y1 - 2, r * 0.55, fill, stroke, sw, opacity),
            circle(x + r * 0.45, y1 - 2, r * 0.55, fill, stroke, sw, opacity),
            rrect(x - w * 0.3 + 2, y0 + 2, w * 0.6 - 4, y1 - y0 - 4, w * 0.3, fill, None, 0, opacity)]


def leg_bone_span(p):
    tx, ty, rx, ry, *_ = _geom(p)
    return ty + ry * 0.55, p["ground"] - 30


def duangu_picture(p, idx, leg):
    y0, y1 = leg_bone_span(p)
    x = p["legs"][leg]
    w = p["leg_w"] * 0.62
    shapes = leg_bone_shapes(x, y0, y1, w, opacity=0.9)
    return (x, p["leg_top"]), Picture("%s_duangu%d" % (p["key"], idx), shapes, pad=4)


def kouchou_picture(p):
    *_, hx, hy, hrx, hry = _geom(p)
    cx, cy = hx, hy + hry * 0.5
    w, h = hrx * 0.95, hry * 0.62
    puffs = []
    for (dx, dy, r) in ((-0.28, 0.1, 0.2), (0.0, -0.12, 0.24), (0.3, 0.08, 0.2), (0.05, 0.2, 0.18)):
        puffs.append(circle(cx + dx * w, cy + dy * h * 1.5, r * w * 0.8, "mint", "grass", 3, opacity=0.75))
    for dx in (-0.22, 0.08, 0.34):
        puffs.append(smooth_open([(cx + dx * w, cy + h * 0.1), (cx + dx * w - 6, cy - h * 0.1),
                                  (cx + dx * w + 4, cy - h * 0.3)], "grass", 3.5))
    return (cx, cy), Picture(p["key"] + "_kouchou", puffs, box=(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2))


def dazhen_picture(p):
    tx, ty, rx, ry, *_ = _geom(p)
    cx, cy = p["legs"]["near_hind"] + rx * 0.02, ty + ry * 0.05
    shapes = [circle(cx, cy, 24, "white", "coral", 5, opacity=0.9), circle(cx, cy, 13, "none", "coral", 4),
              circle(cx, cy, 4, "red", None)]
    return (cx, cy), Picture(p["key"] + "_dazhen", shapes)


def ear_red_picture(p):
    pivot, shapes = ear_shapes(p, -1, fill="coral", inner="red")
    glow = shapes[0]
    return pivot, Picture(p["key"] + "_ear_red", [glow] + shapes[1:])


def rash_picture(p):
    tx, ty, rx, ry, *_ = _geom(p)
    cx, cy = tx - rx * 0.1, ty + ry * 0.45
    w, h = rx * 0.62, ry * 0.56
    spots = []
    for (dx, dy, r) in ((-0.35, -0.2, 9), (-0.1, 0.15, 11), (0.15, -0.25, 8), (0.32, 0.18, 10), (0.0, -0.05, 6),
                        (-0.3, 0.28, 6), (0.4, -0.18, 6), (0.18, 0.32, 5)):
        spots.append(circle(cx + dx * w, cy + dy * h, r + 4, "pink", None, opacity=0.8))
        spots.append(circle(cx + dx * w, cy + dy * h, r, "red", "outline", 2.5))
    return (cx, cy), Picture(p["key"] + "_rash", spots, box=(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2))


def louse_shapes(x, y, s=1.0, rot=0.0):
    shapes = []
    for dy in (-5, 1, 7):
        for side in (-1, 1):
            shapes.append(segment(x + side * 6 * s, y + dy * s, x + side * 15 * s, y + (dy + 4) * s, "outline", 2.5))
    shapes.append(ellipse(x, y + 2 * s, 9 * s, 12 * s, "chocolate", "outline", 3))
    shapes.append(circle(x, y - 11 * s, 6 * s, "chocolate", "outline", 3))
    shapes.append(circle(x - 2.5 * s, y - 12 * s, 1.6 * s, "white", None))
    shapes.append(circle(x + 2.5 * s, y - 12 * s, 1.6 * s, "white", None))
    return shapes


def insects_picture(p):
    *_, hx, hy, hrx, hry = _geom(p)
    cx, cy = hx, hy - hry * 0.68
    w, h = hrx * 1.0, hry * 0.5
    shapes = []
    for (dx, dy) in ((-0.3, 0.1), (0.05, -0.15), (0.32, 0.12)):
        shapes += louse_shapes(cx + dx * w, cy + dy * h)
    return (cx, cy), Picture(p["key"] + "_insects", shapes, box=(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2))


def neck_picture(p):
    *_, hx, hy, hrx, hry = _geom(p)
    cx, cy = hx + hrx * 0.1, hy + hry * 0.98
    w, h = hrx * 1.5, hry * 0.6
    band = [path([("M", cx - w * 0.42, cy - h * 0.18), ("Q", cx, cy + h * 0.32, cx + w * 0.42, cy - h * 0.18),
                  ("L", cx + w * 0.4, cy + h * 0.02), ("Q", cx, cy + h * 0.52, cx - w * 0.4, cy + h * 0.02)],
                 "lavender", "outline", 4, opacity=0.55)]
    return (cx, cy), Picture(p["key"] + "_neck", band, box=(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2))


def iodine_picture(p, name, x, y):
    shapes = [smooth_blob([(x - 28, y - 6), (x - 12, y - 22), (x + 14, y - 20), (x + 30, y - 2), (x + 18, y + 20),
                           (x - 6, y + 22), (x - 26, y + 14)], "orange", None, opacity=0.75),
              smooth_blob([(x - 14, y - 4), (x - 2, y - 12), (x + 12, y - 6), (x + 8, y + 8), (x - 8, y + 10)],
                          "brown", None, opacity=0.45)]
    return (x, y), Picture("%s_%s" % (p["key"], name.replace(" ", "_")), shapes)


def outfit_box(p):
    tx, ty, rx, ry, *_ = _geom(p)
    return (tx - rx - 14, ty - ry - 14, tx + rx + 14, ty + ry + 14)


def dress_picture(p):
    """The default outfit: a little coat. Outfit pictures share this canvas (outfit_box)."""
    tx, ty, rx, ry, *_ = _geom(p)
    c = p["outfit_colour"]
    cx = tx - rx * 0.08
    coat = ellipse(cx, ty - ry * 0.05, rx * 0.72, ry * 1.35, c, None)
    trim = [ellipse(cx, ty - ry * 0.05, rx * 0.72, ry * 1.35, "none", "outline", 12),
            ellipse(cx, ty - ry * 0.05, rx * 0.72, ry * 1.35, "none", "white", 4)]
    dots = []
    for (dx, dy) in ((-0.4, -0.45), (-0.05, -0.6), (0.3, -0.4), (-0.25, 0.0), (0.12, -0.05), (0.45, 0.05),
                     (-0.45, 0.4), (0.0, 0.42), (0.35, 0.5)):
        dots.append(circle(cx + dx * rx, ty + dy * ry, 8, "white", None, opacity=0.9))
    shapes = [clip_group(torso_shape(p, c, None, 0), [coat] + dots + trim)]
    shapes.append(clip_group(ellipse(cx, ty - ry * 0.05, rx * 0.72 + 8, ry * 1.35 + 8, "none", None),
                             [torso_shape(p, "none")]))
    return (tx, ty), Picture(p["key"] + "_dress", shapes, box=outfit_box(p))


# ---- x-ray ------------------------------------------------------------------------------------


def xray_box(p):
    parts = silhouette_shapes(p)
    b = [s.bounds() for s in parts]
    return (min(v[0] for v in b) - 6, min(v[1] for v in b) - 6, max(v[2] for v in b) + 6, max(v[3] for v in b) + 6)


def silhouette_shapes(p):
    tx, ty, rx, ry, hx, hy, hrx, hry = _geom(p)
    fill, edge = "outline", "sky"
    shapes = []
    _, tail = tail_picture(p, fill, xray=True)
    shapes += tail
    for leg in ("far_front", "far_hind", "near_front", "near_hind"):
        w = p["leg_w"]
        shapes.append(rrect(p["legs"][leg] - w / 2, p["leg_top"], w, p["ground"] - p["leg_top"] - 6, w / 2,
                            fill, edge, 4))
    shapes.append(torso_shape(p, fill, edge, 4))
    for side in (-1, 1):
        _, ear = ear_shapes(p, side, fill=fill)
        shapes.append(ear[0])
    shapes.append(ellipse(hx, hy, hrx, hry, fill, edge, 4))
    return shapes


# How far above the leg bone's centre the break is drawn (design units).
XRAY_BREAK_RISE = 62


def xray_pictures(p):
    tx, ty, rx, ry, hx, hy, hrx, hry = _geom(p)
    box = xray_box(p)
    base = silhouette_shapes(p)
    bones = []
    glow = dict(fill="bone", stroke="sky", sw=3)
    # tail vertebrae
    pts = [tuple(v) for v in p["tail_pts"]]
    for i in range(len(pts) - 1):
        for t in (0.25, 0.75):
            x = pts[i][0] + (pts[i + 1][0] - pts[i][0]) * t
            y = pts[i][1] + (pts[i + 1][1] - pts[i][1]) * t
            bones.append(circle(x, y, 6, **glow))
    # spine and ribs
    n = 9
    for i in range(n):
        x = tx - rx * 0.72 + i * (rx * 1.44) / (n - 1)
        bones.append(rrect(x - 9, ty - ry * 0.62 - 7, 18, 14, 6, **glow))
    for i in range(5):
        x = tx - rx * 0.5 + i * rx * 0.2
        bones.append(smooth_open([(x, ty - ry * 0.5), (x - 16, ty), (x - 4, ty + ry * 0.45)], "bone", 8))
    # pelvis and shoulder blade
    hxp = p["legs"]["near_hind"]
    bones.append(ellipse(hxp, ty - ry * 0.1, rx * 0.2, ry * 0.42, **glow))
    bones.append(ellipse(p["legs"]["near_front"] + 12, ty - ry * 0.15, rx * 0.14, ry * 0.38, **glow))
    # skull
    skull = [ellipse(hx, hy - hry * 0.06, hrx * 0.72, hry * 0.7, **glow),
             ellipse(hx, hy + hry * 0.42, hrx * 0.42, hry * 0.3, **glow),
             ellipse(hx - hrx * 0.3, hy - hry * 0.08, hrx * 0.15, hry * 0.17, "outline", None),
             ellipse(hx + hrx * 0.3, hy - hry * 0.08, hrx * 0.15, hry * 0.17, "outline", None),
             ellipse(hx, hy + hry * 0.26, hrx * 0.07, hry * 0.06, "outline", None)]
    for dx in (-0.2, -0.07, 0.07, 0.2):
        skull.append(segment(hx + dx * hrx, hy + hry * 0.5, hx + dx * hrx, hy + hry * 0.62, "outline", 3))
    bones += skull
    # legs
    y0, y1 = leg_bone_span(p)
    legs = {}
    for leg in ("far_front", "far_hind", "near_front", "near_hind"):
        x = p["legs"][leg]
        w = p["leg_w"] * 0.62
        legs[leg] = leg_bone_shapes(x, y0, y1, w, "bone", "sky", 3)
        for dx in (-0.25, 0.0, 0.25):
            legs[leg].append(circle(x + dx * p["leg_w"] - 4, p["ground"] - 16, 5, **glow))
    healthy = base + bones + legs["far_front"] + legs["far_hind"] + legs["near_front"] + legs["near_hind"]
    # the broken picture: the near front leg (duangu1) snapped in two, with a red flash. The x-ray
    # plate settles with its window 25 to 118 units above the bone's centre, so the break is drawn
    # high on the leg, where that window shows it.
    x = p["legs"]["near_front"]
    w = p["leg_w"] * 0.62
    mid = (y0 + y1) / 2 - XRAY_BREAK_RISE
    upper = leg_bone_shapes(x, y0, mid - 6, w, "bone", "sky", 3)
    lower = leg_bone_shapes(x + 3, mid + 6, y1, w, "bone", "sky", 3)
    crack = [path([("M", x - w * 0.45, mid - 4), ("L", x - w * 0.15, mid + 6), ("L", x + w * 0.05, mid - 8),
                   ("L", x + w * 0.25, mid + 6), ("L", x + w * 0.5, mid - 2)], None, "red", 5, close=False),
             circle(x, mid, w * 0.95, "none", "red", 4, opacity=0.85)]
    for ang in range(0, 360, 60):
        import math
        a = math.radians(ang + 30)
        r0, r1 = w * 1.15, w * 1.55
        crack.append(segment(x + r0 * math.cos(a), mid + r0 * math.sin(a), x + r1 * math.cos(a),
                          mid + r1 * math.sin(a), "red", 4))
    for dx in (-0.25, 0.0, 0.25):
        lower.append(circle(x + dx * p["leg_w"] - 4, p["ground"] - 16, 5, **glow))
    broken = base + bones + legs["far_front"] + legs["far_hind"] + upper + lower + legs["near_hind"] + crack
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), Picture(p["key"] + "_x_ray", healthy, box=box), \
        Picture(p["key"] + "_bad_bone", broken, box=box)


# ---- the whole pet ------------------------------------------------------------------------------


def build_parts(p):
    key = p["key"]
    tx, ty, rx, ry, hx, hy, hrx, hry = _geom(p)
    parts = []
    socks = "white" if p["pattern"] == "socks" else None

    tpivot, tshapes = tail_picture(p)
    parts.append(Part("tail", tpivot, [Picture(key + "_tail", tshapes)]))
    for leg in ("far_hind", "far_front"):
        x = p["legs"][leg]
        parts.append(Part("leg_" + leg, (x, p["leg_top"]),
                          [Picture("%s_leg_%s" % (key, leg), leg_shapes(p, x, p["fur"], True, socks))]))
    for leg in ("near_hind", "near_front"):
        x = p["legs"][leg]
        parts.append(Part("leg_" + leg, (x, p["leg_top"]),
                          [Picture("%s_leg_%s" % (key, leg), leg_shapes(p, x, p["fur"], False, socks))]))
    piv, pics = torso_pictures(p)
    parts.append(Part("body", piv, pics))
    pv, pic = dress_picture(p)
    parts.append(Part("dress", pv, [pic], "body"))
    pv, pic = rash_picture(p)
    parts.append(Part("rash", pv, [pic], "body"))
    pv, pic = dazhen_picture(p)
    parts.append(Part("dazhen", pv, [pic], "body"))
    pv, pic = iodine_picture(p, "glass iodine", 425, 265)
    parts.append(Part("glass iodine", pv, [pic], "body"))
    pv, pic = iodine_picture(p, "bruise iodine", 583, 255)
    parts.append(Part("bruise iodine", pv, [pic], "body"))
    for idx, leg in ((1, "near_front"), (2, "near_hind"), (3, "far_front")):
        pv, pic = duangu_picture(p, idx, leg)
        parts.append(Part("duangu%d" % idx, pv, [pic], "leg_" + leg))
    pv, pic = neck_picture(p)
    parts.append(Part("neck", pv, [pic]))

    behind = p["ears"] not in ("floppy", "button")
    ears = []
    for side, nm in ((-1, "ear_l"), (1, "ear_r")):
        pv, shapes = ear_shapes(p, side)
        ears.append(Part(nm, pv, [Picture("%s_%s" % (key, nm), shapes)], "head"))
    pv, pic = ear_red_picture(p)
    ear_red = Part("ear red", pv, [pic], "ear_l")
    head = Part("head", (hx, hy + hry * 0.8), [Picture(key + "_head", head_shapes(p))])
    if behind:
        parts += ears + [ear_red, head]
    else:
        parts += [head]
    for side, nm in ((-1, "eye_l"), (1, "eye_r")):
        pv, pics = eye_pictures(p, side, key)
        parts.append(Part(nm, pv, pics, "head"))
    pv, pics = nose_picture(p)
    parts.append(Part("nose", pv, pics, "head"))
    pv, pics = mouth_pictures(p)
    parts.append(Part("mouth", pv, pics, "head"))
    if not behind:
        parts += ears + [ear_red]
    pv, pic = kouchou_picture(p)
    parts.append(Part("kouchou", pv, [pic], "head"))
    pv, pic = insects_picture(p)
    parts.append(Part("insects", pv, [pic], "head"))
    pv, pic, bad = xray_pictures(p)
    parts.append(Part("x_ray", pv, [pic]))
    return parts, bad
