"""The per-pet tool armatures (doctor, bandaging, injection, treat plate, louse picking)
and the thermometer reading.

The game shows a tool armature with its anchor at (0.5, 0.5), so each one carries two
tiny empty corner pictures, symmetric about the origin, that make the middle of the rest
pose the origin itself. Each movement is drawn where it must appear on the 960 x 640
screen and its bones are placed relative to the point the game puts the armature at
for that movement. Every movement switches every bone's display at frame 0, so only
its own pictures show.
"""

import math

from armature import Armature, Bone
import pet_art
from svgkit import Picture, circle, ellipse, segment, path, rrect, smooth_blob, smooth_open, tube, raw

CORNER = (720, 480)


def design_to_svg(pt):
    return (pt[0], 640 - pt[1])


# Where the game puts the tool armature, per ModelName and movement (design units, y up).
NEEDLE_AT = {0: (400, 320), 1: (493, 295), 2: (480, 290), 3: (480, 330)}
TICK_AT = {0: (430, 330), 1: (480, 320), 2: (370, 215), 3: (440, 250)}
DOCTOR_AT = (480, 320)


# ---- little shapes ------------------------------------------------------------------------


def heart(cx, cy, s, fill="coral"):
    return path([("M", cx, cy + s * 0.9), ("C", cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 0.9, cx, cy - s * 0.35),
                 ("C", cx + s * 0.9, cy - s * 0.9, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9)], fill, "outline", 4)


def star(cx, cy, r, fill="sun"):
    pts = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        rr = r if i % 2 == 0 else r * 0.48
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    cmds = [("M",) + pts[0]] + [("L",) + q for q in pts[1:]]
    return path(cmds, fill, "outline", 4)


SEGMENTS = {"0": "abcdef", "1": "bc", "6": "acdefg", "F": "aefg"}


def glyph(ch, x, y, w, h, colour, sw=9):
    """A rounded seven-segment glyph with its top-left at (x, y)."""
    if ch == "°":
        return [circle(x + w * 0.25, y + w * 0.25, w * 0.2, "none", colour, sw * 0.6)]
    pts = {"a": ((x, y), (x + w, y)), "b": ((x + w, y), (x + w, y + h / 2)), "c": ((x + w, y + h / 2), (x + w, y + h)),
           "d": ((x, y + h), (x + w, y + h)), "e": ((x, y + h / 2), (x, y + h)), "f": ((x, y), (x, y + h / 2)),
           "g": ((x, y + h / 2), (x + w * (0.8 if ch == "F" else 1), y + h / 2))}
    return [segment(p[0][0], p[0][1], p[1][0], p[1][1], colour, sw) for p in (pts[s] for s in SEGMENTS[ch])]


def text_shapes(text, cx, cy, h, colour):
    w = h * 0.5
    gap = h * 0.22
    widths = [w * 0.5 if ch == "°" else (w * 0.3 if ch == "1" else w) for ch in text]
    total = sum(widths) + gap * (len(text) - 1)
    x = cx - total / 2
    shapes = []
    for ch, cw in zip(text, widths):
        if ch == "1":
            shapes += [segment(x + cw / 2, cy - h / 2, x + cw / 2, cy + h / 2, colour, 9),
                       segment(x + cw / 2, cy - h / 2, x - cw * 0.4, cy - h / 2 + 10, colour, 9)]
        else:
            shapes += glyph(ch, x, cy - h / 2, cw if ch != "°" else w, h, colour)
        x += cw + gap
    return shapes


def rotated(shapes, deg, centre):
    """Shapes turned by deg (clockwise on screen) about centre, as one shape."""
    inner = "".join(s.svg for s in shapes)
    pts = []
    for s in shapes:
        x0, y0, x1, y1 = s.bounds()
        for p in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
            a = math.radians(deg)
            dx, dy = p[0] - centre[0], p[1] - centre[1]
            pts.append((centre[0] + dx * math.cos(a) - dy * math.sin(a), centre[1] + dx * math.sin(a) + dy * math.cos(a)))
    return raw('<g transform="rotate(%.2f %.2f %.2f)">%s</g>' % (deg, centre[0], centre[1], inner), pts)


def empty_corner(name, x, y):
    return Picture(name, [], box=(x - 1, y - 1, x + 1, y + 1))


# ---- the doctor -----------------------------------------------------------------------------


def doctor_bones(prefix):
    """The vet who gives the tips, standing at the left of the screen."""
    cx, feet = 200, 560
    body = [rrect(160, 490, 32, 64, 12, "charcoal"), rrect(208, 490, 32, 64, 12, "charcoal"),
            ellipse(170, 556, 26, 12, "chocolate"), ellipse(232, 556, 26, 12, "chocolate"),
            smooth_blob([(150, 306), (250, 306), (276, 430), (288, 520), (200, 530), (112, 520), (124, 430)], "white"),
            path([("M", 176, 306), ("L", 200, 356), ("L", 224, 306)], "sky", "outline", 5),
            segment(200, 356, 200, 520, "outline", 4),
            rrect(214, 440, 44, 34, 8, "white", "outline", 4),
            circle(242, 378, 17, "white", "outline", 4),
            rrect(237, 368, 10, 20, 2, "red", None), rrect(232, 373, 20, 10, 2, "red", None),
            smooth_open([(178, 312), (168, 360), (186, 398)], "charcoal", 6),
            smooth_open([(222, 312), (214, 350), (196, 398)], "charcoal", 6),
            circle(190, 404, 12, "grey", "outline", 4)]
    arm = [rrect(84, 410, 62, 76, 8, "brown"), rrect(92, 418, 46, 58, 4, "white", None),
           segment(100, 432, 130, 432, "grey", 4), segment(100, 446, 130, 446, "grey", 4), segment(100, 460, 122, 460, "grey", 4)]
    arm = tube([(146, 324), (132, 380), (124, 428)], 34, "white") + [circle(124, 440, 18, "peach")] + arm
    wave = tube([(256, 326), (292, 296), (306, 262)], 34, "white") + [circle(310, 240, 20, "peach"),
                                                                       ellipse(296, 236, 7, 12, "peach", "outline", 4, rot=-30)]
    head = [circle(132, 240, 15, "peach"), circle(268, 240, 15, "peach"), circle(200, 236, 70, "peach"),
            smooth_blob([(132, 228), (140, 184), (178, 164), (228, 166), (262, 190), (268, 228), (244, 204),
                         (206, 196), (162, 206)], "chocolate"),
            ellipse(150, 258, 11, 8, "pink", None, opacity=0.9), ellipse(250, 258, 11, 8, "pink", None, opacity=0.9),
            segment(146, 196, 254, 196, "white", 7), circle(200, 194, 17, "grey", "outline", 4),
            circle(200, 194, 9, "sky", None)]
    eyes_open = [ellipse(176, 236, 8, 11, "outline", None), ellipse(224, 236, 8, 11, "outline", None),
                 circle(173, 232, 3, "white", None), circle(221, 232, 3, "white", None)]
    eyes_closed = [smooth_open([(166, 236), (176, 242), (186, 236)], "outline", 5),
                   smooth_open([(214, 236), (224, 242), (234, 236)], "outline", 5)]
    ebox = (158, 218, 242, 254)
    smile = [smooth_open([(180, 266), (200, 280), (220, 266)], "outline", 5)]
    talk = [smooth_blob([(182, 264), (218, 264), (212, 286), (188, 286)], "outline", "outline", 4),
            ellipse(200, 280, 9, 5, "coral", None)]
    mbox = (172, 256, 228, 294)
    return [
        Bone(prefix + "arm", (146, 324), [Picture("doctor_arm", arm)], prefix + "body"),
        Bone(prefix + "body", (cx, feet), [Picture("doctor_body", body)], None, origin=design_to_svg(DOCTOR_AT)),
        Bone(prefix + "arm_wave", (256, 326), [Picture("doctor_arm_wave", wave)], prefix + "body"),
        Bone(prefix + "head", (200, 304), [Picture("doctor_head", head)], prefix + "body"),
        Bone(prefix + "eyes", (200, 236), [Picture("doctor_eyes_open", eyes_open, box=ebox),
                                            Picture("doctor_eyes_closed", eyes_closed, box=ebox)], prefix + "head"),
        Bone(prefix + "mouth", (200, 272), [Picture("doctor_mouth_smile", smile, box=mbox),
                                             Picture("doctor_mouth_talk", talk, box=mbox)], prefix + "head"),
    ]


# ---- per-pet tool pictures --------------------------------------------------------------------


def wrap_region(p, leg):
    tx, ty, rx, ry = p["torso"]
    return p["legs"][leg], ty + ry - 4, p["ground"] - 34


def band(x, y, w, h, tilt):
    return [path([("M", x - w / 2, y - h / 2 + tilt), ("L", x + w / 2, y - h / 2 - tilt),
                  ("L", x + w / 2, y + h / 2 - tilt), ("L", x - w / 2, y + h / 2 + tilt)], "white", "outline", 4),
            segment(x - w / 2 + 6, y + tilt * 0.6, x + w / 2 - 6, y - tilt * 0.6, "sky", 3)]


def bandage_pictures(p, leg, key):
    x, y0, y1 = wrap_region(p, leg)
    w = p["leg_w"] + 14
    n = 3
    h = (y1 - y0) / n + 6
    bands = []
    for i in range(n):
        cy = y0 + (i + 0.5) * (y1 - y0) / n
        bands.append(band(x, cy, w, h, 5))
    box = (x - w / 2 - 26, y0 - 20, x + w / 2 + 26, y1 + 20)
    stages = []
    for k in range(1, n + 1):
        shapes = sum(bands[:k], [])
        if k == n:
            shapes += [ellipse(x + w / 2 + 8, y0 + 18, 12, 8, "white", "outline", 4, rot=30),
                       ellipse(x + w / 2 + 8, y0 + 34, 12, 8, "white", "outline", 4, rot=-30)]
        stages.append(Picture("%s_wrap%d" % (key, k), shapes, box=box))
    return (x, (y0 + y1) / 2), stages


def roll_picture(cx, cy, name):
    shapes = [rrect(cx - 24, cy - 20, 44, 40, 10, "white"), ellipse(cx + 20, cy, 10, 20, "white"),
              ellipse(cx + 20, cy, 4, 8, "sky", None), segment(cx - 16, cy - 8, cx + 10, cy - 8, "sky", 3)]
    return Picture(name, shapes)


def syringe_pictures(tip):
    x, y = tip
    barrel = [segment(x, y, x + 44, y, "grey", 5), rrect(x + 40, y - 8, 12, 16, 3, "sky_deep", "outline", 4),
              rrect(x + 50, y - 20, 104, 40, 12, "white"), rrect(x + 56, y - 13, 60, 26, 8, "sky", None),
              segment(x + 74, y - 20, x + 74, y - 8, "outline", 3), segment(x + 94, y - 20, x + 94, y - 8, "outline", 3),
              segment(x + 114, y - 20, x + 114, y - 8, "outline", 3), rrect(x + 150, y - 32, 14, 64, 6, "lavender")]
    plunger = [rrect(x + 150, y - 7, 64, 14, 6, "grey"), rrect(x + 210, y - 24, 14, 48, 6, "purple")]
    return Picture("needle_syringe", barrel), Picture("needle_plunger", plunger)


def plaster_picture(x, y):
    shapes = [rotated([rrect(x - 30, y - 12, 60, 24, 12, "peach"), rrect(x - 10, y - 9, 20, 18, 5, "cream", None),
                       circle(x - 20, y - 3, 2, "brown", None), circle(x + 20, y + 3, 2, "brown", None)], -30, (x, y))]
    return Picture("needle_plaster", shapes)


def food_pictures(p, cx, cy):
    dog = p["kind"] == "dog"

    def biscuit(x, y, rot):
        parts = [rrect(x - 24, y - 7, 48, 14, 6, "sand"), circle(x - 24, y - 6, 9, "sand"), circle(x - 24, y + 6, 9, "sand"),
                 circle(x + 24, y - 6, 9, "sand"), circle(x + 24, y + 6, 9, "sand"),
                 rrect(x - 22, y - 5, 44, 10, 5, "sand", None)]
        return [rotated(parts, rot, (x, y))]

    def fish(x, y):
        return [path([("M", x + 22, y), ("L", x + 40, y - 14), ("L", x + 40, y + 14)], "sky_deep", "outline", 4),
                ellipse(x, y, 28, 15, "sky"), circle(x - 14, y - 3, 3, "outline", None),
                smooth_open([(x + 2, y - 10), (x + 8, y), (x + 2, y + 10)], "outline", 3)]

    item = biscuit if dog else (lambda x, y, rot: fish(x, y))
    full = item(cx - 30, cy - 14, -15) + item(cx + 28, cy - 18, 12) + item(cx, cy - 30, 4)
    half = item(cx + 6, cy - 14, 8)
    crumbs = [circle(cx - 20, cy - 8, 4, "sand" if dog else "sky", "outline", 2.5),
              circle(cx + 4, cy - 12, 3, "sand" if dog else "sky", "outline", 2.5),
              circle(cx + 24, cy - 7, 4, "sand" if dog else "sky", "outline", 2.5)]
    box = (cx - 84, cy - 60, cx + 84, cy + 14)
    return [Picture("plate_food_full", full, box=box), Picture("plate_food_half", half, box=box),
            Picture("plate_food_crumbs", crumbs, box=box)]


def dish_picture(cx, cy):
    return Picture("plate_dish", [ellipse(cx, cy + 8, 96, 26, "sky_deep"), ellipse(cx, cy, 86, 18, "white"),
                                  ellipse(cx, cy, 58, 10, "cream", None), circle(cx - 60, cy + 12, 5, "white", None),
                                  circle(cx + 60, cy + 12, 5, "white", None), circle(cx, cy + 20, 5, "white", None)])


# ---- tool armature ----------------------------------------------------------------------------------


def build_tools(p):
    key = p["key"]
    mn = p["model"]
    arm = Armature(p["tools_armature"], design_to_svg(DOCTOR_AT))
    o = design_to_svg(DOCTOR_AT)
    pet_at = design_to_svg(tuple(p["origin"]))
    arm.add(Bone("stage_a", (o[0] - CORNER[0], o[1] - CORNER[1]), [empty_corner("stage_a", o[0] - CORNER[0], o[1] - CORNER[1])]))
    arm.add(Bone("stage_b", (o[0] + CORNER[0], o[1] + CORNER[1]), [empty_corner("stage_b", o[0] + CORNER[0], o[1] + CORNER[1])]))

    # bandaging: the near front leg (duangu1) and the near hind leg (duangu2)
    for mv, leg in (("leg", "near_front"), ("back", "near_hind")):
        pv, stages = bandage_pictures(p, leg, "bandage_" + mv)
        x, y0, y1 = wrap_region(p, leg)
        arm.add(Bone("bandage_%s_wrap" % mv, pv, stages, origin=pet_at))
        rx = x + p["leg_w"] / 2 + 30
        arm.add(Bone("bandage_%s_roll" % mv, (rx, y0 + 10), [roll_picture(rx, y0 + 10, "bandage_%s_roll" % mv)],
                     origin=pet_at))
        sx = x - p["leg_w"] / 2 - 24
        arm.add(Bone("bandage_%s_star" % mv, (sx, y0), [Picture("bandage_%s_heart" % mv, [heart(sx, y0, 22, "coral")]),
                                                        Picture("bandage_%s_star" % mv, [star(sx, y0, 22)])],
                     origin=pet_at))

    # the injection at the pet's "dazhen" spot
    tx, ty, rx_, ry_ = p["torso"]
    spot = (p["legs"]["near_hind"] + rx_ * 0.02, ty + ry_ * 0.05)
    barrel, plunger = syringe_pictures(spot)
    needle_at = design_to_svg(NEEDLE_AT[mn])
    arm.add(Bone("needle_plaster", spot, [plaster_picture(*spot)], origin=needle_at))
    arm.add(Bone("needle_syringe", spot, [barrel], rotation=-40, origin=needle_at))
    arm.add(Bone("needle_plunger", spot, [plunger], "needle_syringe"))
    arm.add(Bone("needle_heart", (spot[0] + 40, spot[1] - 70), [Picture("needle_heart", [heart(spot[0] + 40, spot[1] - 70, 20, "pink")])],
                 origin=needle_at))

    # the treat plate of the dress-up screen, on the ground in front of the pet's face
    hx, hy, hrx, hry = p["head"]
    dc = (hx - hrx * 0.5, p["ground"] - 4)
    arm.add(Bone("plate_dish", dc, [dish_picture(*dc)], origin=pet_at))
    arm.add(Bone("plate_food", dc, food_pictures(p, dc[0], dc[1]), origin=pet_at))
    for i, dx in enumerate((-30, 34)):
        hp = (hx + dx, hy - hry - 10)
        arm.add(Bone("plate_heart%d" % (i + 1), hp, [Picture("plate_heart%d" % (i + 1), [heart(hp[0], hp[1], 28 - 4 * i, "coral" if i == 0 else "pink")])],
                     origin=pet_at))

    # the louse picked from the fur ("insects" area)
    _, lice = pet_art.insects_picture(p)
    lc = lice.centre()
    tick_at = design_to_svg(TICK_AT[mn])
    lice_shapes = []
    for (dx, dy) in ((-16, 4), (10, -8), (22, 10)):
        lice_shapes += pet_art.louse_shapes(lc[0] + dx, lc[1] + dy)
    arm.add(Bone("tick_louse", lc, [Picture("tick_louse", lice_shapes)], origin=tick_at))
    arm.add(Bone("tick_sparkle", lc, [Picture("tick_sparkle", [star(lc[0] - 30, lc[1] - 6, 16), star(lc[0] + 34, lc[1] - 18, 12, "white"),
                                                              star(lc[0] + 6, lc[1] + 24, 10)])], origin=tick_at))

    for b in doctor_bones("doctor_"):
        arm.add(b)

    all_bones = [b.name for b in arm.bones]

    def movement(name, frames, loop, shown):
        m = arm.movement(name, frames, loop, 0)
        for b in all_bones:
            m.key(b, 0, display=0 if b in shown else -1)
        return m

    doctor_move(movement("doctor", 54, False, [b for b in all_bones if b.startswith("doctor_")]))
    for mv in ("leg", "back"):
        m = movement("bandage-" + mv, 66, False, ["bandage_%s_roll" % mv])
        bandage_move(m, mv, p)
    needle_move(movement("needle", 56, False, ["needle_syringe", "needle_plunger"]))
    plate_move(movement("plate", 72, False, ["plate_dish"]))
    tick_move(movement("tick", 36, True, ["tick_louse"]))
    return arm


def doctor_move(m):
    m.keys("doctor_body", [(0, dict(scaleX=0.2, scaleY=0.2, opacity=0)), (7, dict(scaleX=1.08, scaleY=1.08, opacity=255)),
                           (11, dict(scaleX=0.97, scaleY=0.97)), (14, dict(scaleX=1, scaleY=1)), (54, dict(scaleX=1, scaleY=1))])
    seq = [(0, dict(rotation=0)), (14, dict(rotation=0))]
    for i, f in enumerate(range(18, 46, 6)):
        seq.append((f, dict(rotation=-22 if i % 2 == 0 else 8)))
    seq.append((50, dict(rotation=0)))
    m.keys("doctor_arm_wave", seq)
    m.keys("doctor_head", [(0, dict(rotation=0)), (18, dict(rotation=-4)), (34, dict(rotation=4)), (50, dict(rotation=0))])
    for f in range(16, 46, 5):
        m.key("doctor_mouth", f, display=1 if (f // 5) % 2 == 1 else 0)
    m.key("doctor_mouth", 48, display=0)
    m.key("doctor_eyes", 38, display=1).key("doctor_eyes", 41, display=0)


def bandage_move(m, mv, p):
    roll, wrap, star_ = "bandage_%s_roll" % mv, "bandage_%s_wrap" % mv, "bandage_%s_star" % mv
    x, y0, y1 = wrap_region(p, "near_front" if mv == "leg" else "near_hind")
    span = y1 - y0
    w = p["leg_w"] + 60
    # the roll circles the leg, moving down as each turn goes on
    seq = [(0, dict(x=30, y=40, opacity=0, scaleX=0.6, scaleY=0.6)), (6, dict(x=0, y=0, opacity=255, scaleX=1, scaleY=1))]
    for i in range(6):
        f = 12 + i * 7
        seq.append((f, dict(x=-w if i % 2 == 0 else 0, y=-(i + 1) * span / 7.0, scaleX=0.8 if i % 2 == 0 else 1,
                            scaleY=0.8 if i % 2 == 0 else 1)))
    seq += [(54, dict(x=10, y=-span, opacity=255)), (60, dict(x=40, y=-span, opacity=0))]
    m.keys(roll, seq)
    m.key(wrap, 14, display=0).key(wrap, 28, display=1).key(wrap, 42, display=2)
    m.keys(wrap, [(14, dict(scaleX=0.9)), (18, dict(scaleX=1))])
    m.key(star_, 48, display=0).key(star_, 56, display=1)
    m.keys(star_, [(48, dict(scaleX=0.2, scaleY=0.2, y=0)), (54, dict(scaleX=1.2, scaleY=1.2, y=16)),
                   (58, dict(scaleX=1, scaleY=1, y=22)), (66, dict(scaleX=1, scaleY=1, y=30))])


def needle_move(m):
    ax, ay = math.cos(math.radians(40)), math.sin(math.radians(40))
    far = 90
    m.keys("needle_syringe", [(0, dict(x=ax * far, y=ay * far, opacity=0)), (8, dict(x=ax * far, y=ay * far, opacity=255)),
                              (16, dict(x=0, y=0)), (36, dict(x=0, y=0)), (44, dict(x=ax * far, y=ay * far, opacity=255)),
                              (52, dict(x=ax * far * 1.3, y=ay * far * 1.3, opacity=0))])
    m.keys("needle_plunger", [(0, dict(x=0, opacity=0)), (8, dict(x=0, opacity=255)), (18, dict(x=0)), (34, dict(x=-44)),
                              (44, dict(x=-44, opacity=255)), (52, dict(x=-44, opacity=0))])
    m.key("needle_plaster", 38, display=0)
    m.keys("needle_plaster", [(38, dict(scaleX=0.2, scaleY=0.2)), (43, dict(scaleX=1.2, scaleY=1.2)), (47, dict(scaleX=1, scaleY=1))])
    m.key("needle_heart", 42, display=0)
    m.keys("needle_heart", [(42, dict(scaleX=0.2, scaleY=0.2, y=0, opacity=255)), (48, dict(scaleX=1.1, scaleY=1.1, y=20)),
                            (56, dict(scaleX=1, scaleY=1, y=40, opacity=160))])


def plate_move(m):
    # Timed with the pet's "eat" movement, played with it: the food goes in three bites
    # (full, half, crumbs) while the pet chews, about two seconds from the first bite to an
    # empty dish; then hearts and the dish goes.
    m.keys("plate_dish", [(0, dict(y=60, opacity=0)), (8, dict(y=0, opacity=255)), (11, dict(y=8)), (14, dict(y=0)),
                          (64, dict(y=0, opacity=255)), (72, dict(y=0, opacity=0))])
    m.key("plate_food", 6, display=0).key("plate_food", 32, display=1).key("plate_food", 48, display=2)
    m.keys("plate_food", [(6, dict(y=30, opacity=0)), (12, dict(y=0, opacity=255)), (32, dict(scaleX=1.1, scaleY=0.9)),
                          (35, dict(scaleX=1, scaleY=1)), (48, dict(scaleX=1.1, scaleY=0.9)), (51, dict(scaleX=1, scaleY=1)),
                          (54, dict(opacity=255)), (60, dict(opacity=0))])
    for i, name in enumerate(("plate_heart1", "plate_heart2")):
        f0 = 58 + 3 * i
        m.key(name, f0, display=0)
        m.keys(name, [(f0, dict(y=0, scaleX=0.3, scaleY=0.3, opacity=255)), (f0 + 5, dict(y=20, scaleX=1.1, scaleY=1.1)),
                      (72, dict(y=56, scaleX=1, scaleY=1, opacity=0))])


def tick_move(m):
    m.keys("tick_louse", [(0, dict(rotation=0, scaleX=1, scaleY=1, opacity=255)), (3, dict(rotation=-10)), (6, dict(rotation=10)),
                          (9, dict(rotation=-10)), (12, dict(rotation=10, scaleX=1, scaleY=1)),
                          (16, dict(rotation=0, y=14, scaleX=1.15, scaleY=1.15)), (24, dict(y=40, scaleX=0.2, scaleY=0.2, opacity=0)),
                          (36, dict(y=40, scaleX=0.2, scaleY=0.2, opacity=0))])
    m.key("tick_sparkle", 16, display=0)
    m.keys("tick_sparkle", [(16, dict(scaleX=0.2, scaleY=0.2, opacity=255, rotation=0)), (24, dict(scaleX=1.1, scaleY=1.1, rotation=20)),
                            (32, dict(scaleX=1, scaleY=1, opacity=255, rotation=30)), (36, dict(opacity=0, rotation=36))])


# ---- the thermometer reading ---------------------------------------------------------------------


def build_thermometer():
    o = (480, 320)  # authored around this point of the design frame; it is the armature origin
    arm = Armature("TMX0815_thermometer", o)
    # The game places the origin 62 left of and 37 above the released thermometer's centre; the
    # thermometer's bulb, the part in the mouth, lies 109 right of and 19 above that centre. The
    # reading is drawn as the released thermometer lying there, so it stays in the mouth while
    # the tool itself goes back to the shelf.
    bulb = (o[0] + 62 + 109, o[1] + 37 - 19)
    bx, by = bulb
    tube_len = 232
    glass = [rrect(bx - tube_len, by - 17, tube_len, 34, 17, "white"),
             ellipse(bx - 150, by - 8, 40, 4, "white", None, opacity=0.7)]
    for i in range(9):
        x = bx - 40 - i * 20
        glass.append(segment(x, by - 16, x, by - 8, "outline", 3))
    glass.append(rrect(bx - tube_len - 8, by - 20, 24, 40, 10, "sky_deep"))
    glass += [circle(bx, by, 21, "red"), ellipse(bx - 7, by - 7, 6, 4, "white", None, opacity=0.7)]
    column = [rrect(bx - 190, by - 6, 190, 12, 6, "red", None)]
    # Held almost flat, like the tool: the bulb end a little higher.
    arm.add(Bone("thermometer", bulb, [Picture("thermometer_glass", glass)], rotation=-7))
    arm.add(Bone("level", bulb, [Picture("thermometer_level", column)], "thermometer"))
    # The reading pops up above the tube, clear of the pet's face, pointing at the bulb.
    bc = (bx - 150, by - 104)
    # With a fever, hot air wafts up off the reading, clear of the pet's face.
    heat = [smooth_open([(bc[0] + dx, bc[1] - 52), (bc[0] - 8 + dx, bc[1] - 64), (bc[0] + dx, bc[1] - 76),
                         (bc[0] - 8 + dx, bc[1] - 88)], "red", 6) for dx in (-40, 0, 40)]
    bubble_w, bubble_h = 200, 84
    readings = []
    for text, fill, ink, name in (("101°F", "mint", "outline", "reading_101"), ("106°F", "coral", "white", "reading_106")):
        shapes = [path([("M", bc[0] + 40, bc[1] + bubble_h / 2 - 2), ("L", bc[0] + 112, bc[1] + 72), ("L", bc[0] + 70, bc[1] + bubble_h / 2 - 2)],
                       fill, "outline", 5),
                  rrect(bc[0] - bubble_w / 2, bc[1] - bubble_h / 2, bubble_w, bubble_h, 30, fill, "outline", 6)]
        shapes += text_shapes(text, bc[0], bc[1], 44, ink)
        readings.append(Picture(name, shapes, box=(bc[0] - 104, bc[1] - 50, bc[0] + 116, bc[1] + 78)))
    arm.add(Bone("reading", bc, readings))
    arm.add(Bone("heat", (bc[0], bc[1] - 70), [Picture("thermometer_heat", heat)]))
    for name, level, reading, hot in (("101f", 0.5, 0, False), ("106f", 1.0, 1, True)):
        m = arm.movement(name, 60, False, 0)
        m.key("thermometer", 0, display=0).key("level", 0, display=0)
        m.key("reading", 0, display=-1).key("heat", 0, display=-1)
        m.keys("thermometer", [(0, dict(opacity=0, scaleX=0.8, scaleY=0.8)), (6, dict(opacity=255, scaleX=1, scaleY=1)),
                               (52, dict(opacity=255)), (60, dict(opacity=0))])
        lv = [(0, dict(scaleX=0.15, opacity=0)), (6, dict(scaleX=0.15, opacity=255)), (30, dict(scaleX=level))]
        if hot:
            lv += [(34, dict(scaleX=level * 0.94)), (38, dict(scaleX=level))]
        lv += [(52, dict(scaleX=level, opacity=255)), (60, dict(scaleX=level, opacity=0))]
        m.keys("level", lv)
        m.key("reading", 30, display=reading)
        m.keys("reading", [(30, dict(scaleX=0.2, scaleY=0.2, opacity=255)), (36, dict(scaleX=1.12, scaleY=1.12)),
                           (40, dict(scaleX=1, scaleY=1)), (52, dict(opacity=255)), (60, dict(opacity=0))])
        if hot:
            m.key("heat", 34, display=0)
            m.keys("heat", [(34, dict(y=0, opacity=0)), (40, dict(y=8, opacity=255)), (46, dict(y=2)), (52, dict(y=10, opacity=255)),
                            (60, dict(y=14, opacity=0))])
    return arm
