"""The four pets as friendly portraits (selection cards, frames of reference for the art).

Drawn like the pets of the examination: Rover a big sandy dog with long floppy ears, Jackie
an orange tabby cat, Ringo a small white pup with chocolate spots, folded-over button ears and a red collar, Miss
Pirss a grey cat with a white chest and dark socks.
"""
from svgkit import circle, ellipse, g, line, path, poly, shine, tr

PETS = {
    0: dict(key="dog1", name="Rover", kind="dog", fur="sand", dark="chocolate", ears="floppy"),
    1: dict(key="cat2", name="Jackie", kind="cat", fur="orange", dark="brown", ears="cat", stripes=True),
    2: dict(key="dog2", name="Ringo", kind="dog", fur="white", dark="chocolate", ears="button", patch=True,
            collar="red", muzzle=(66, 44), nose=(19, 13), tail="stub"),
    3: dict(key="cat1", name="Miss Pirss", kind="cat", fur="grey", dark="charcoal", ears="cat", socks=True),
}


def head(pet, s=1.0):
    """Head centred on (0, 0), about 220 x 200 units at s = 1."""
    fur, dark = pet["fur"], pet["dark"]
    b = ""
    if pet["ears"] == "floppy":
        for side in (-1, 1):
            b += g(ellipse(0, 0, 34, 70, dark, "outline", 7), tr(side * 86, 10, side * -18))
    elif pet["ears"] == "button":
        pass  # drawn over the head, below
    else:
        for side in (-1, 1):
            b += poly([(side * 30, -70), (side * 86, -118), (side * 92, -36)], fur, "outline", 7)
            b += poly([(side * 44, -70), (side * 80, -98), (side * 82, -50)], "pink", None, 0)
    if pet.get("collar"):
        b += path("M-74,44 Q0,110 74,44 L70,72 Q0,132 -70,72 Z", pet["collar"], "outline", 7)
    b += ellipse(0, 0, 100, 86, fur, "outline", 8)
    if pet.get("stripes"):
        for dx in (-24, 0, 24):
            b += path("M%d,-84 Q%d,-62 %d,-50" % (dx, dx + 4, dx), None, dark, 8)
    if pet.get("patch"):
        b += ellipse(38, -14, 30, 26, dark, None, 0, 0.9)
    if pet["ears"] == "button":
        # short ears folded forward, their tips flopping down over the top of the head
        for side in (-1, 1):
            b += path("M%d,-86 Q%d,-104 %d,-96 Q%d,-78 %d,-52 Q%d,-20 %d,-34 Q%d,-54 %d,-86 Z" % (
                side * 36, side * 70, side * 104, side * 112, side * 104, side * 88, side * 70, side * 50,
                side * 36), dark, "outline", 7)
            b += path("M%d,-84 Q%d,-94 %d,-86" % (side * 46, side * 76, side * 100), None, "outline", 4)
    mw, mh = pet.get("muzzle", (56, 40))
    b += ellipse(0, 34, mw, mh, "cream" if pet["fur"] in ("white", "orange") else "white", None, 0)
    for side in (-1, 1):
        b += ellipse(side * 36, -14, 14, 17, "outline", None, 0)
        b += circle(side * 36 - 4, -20, 5, "white", None, 0)
    nw, nh = pet.get("nose", (14, 10))
    b += ellipse(0, 18, nw, nh, "outline" if pet["kind"] == "dog" else "pink", "outline", 4)
    if pet["kind"] == "dog":
        b += ellipse(-nw * 0.35, 18 - nh * 0.4, nw * 0.3, nh * 0.25, "white", None, 0, 0.7)
    b += path("M-22,40 Q-10,52 0,38 Q10,52 22,40", None, "outline", 5)
    if pet["kind"] == "dog":
        b += path("M-10,46 Q0,74 10,46 Z", "coral", "outline", 4)
    else:
        for side in (-1, 1):
            for dy in (-4, 8):
                b += line(side * 44, 26 + dy, side * 92, 18 + dy * 2, "outline", 3)
    for side in (-1, 1):
        b += ellipse(side * 62, 26, 14, 9, "pink", None, 0, 0.7)
    if pet.get("collar"):
        b += circle(8, 112, 12, "sun", "outline", 5)
    if pet.get("bow"):
        b += g(poly([(0, 0), (-30, -18), (-30, 18)], "pink", "outline", 5) +
               poly([(0, 0), (30, -18), (30, 18)], "pink", "outline", 5) +
               "<circle cx='0' cy='0' r='9' fill='#FF9EC4' stroke='#4A3B5C' stroke-width='5'/>", tr(56, -78, 20))
    # the highlight on the brow; with button ears it would land on the dark left ear
    if pet["ears"] == "button":
        b += shine(-10, -64, 20, 9, -20, 0.35)
    else:
        b += shine(-50, -50, 26, 12, -30, 0.35)
    return g(b, tr(0, 0, 0, s))


def body_sitting(pet, s=1.0):
    """Sitting body under the head (head at 0, -150 in these units)."""
    fur, dark = pet["fur"], pet["dark"]
    b = ""
    if pet["kind"] == "cat":
        b += path("M70,60 Q150,40 130,-40 Q126,-70 110,-60", None, "outline", 30)
        b += path("M70,60 Q150,40 130,-40 Q126,-70 110,-60", None, fur, 18)
    elif pet.get("tail") == "stub":
        # a short, thick, wagging tail with a dark tip
        b += path("M60,40 Q118,38 122,-4", None, "outline", 44)
        b += path("M60,40 Q118,38 122,-4", None, fur, 30)
        b += path("M121,6 L122,-4", None, dark, 30)
        b += path("M98,-24 q-4,-12 4,-22", None, "outline", 5)
        b += path("M114,-38 q0,-10 8,-16", None, "outline", 5)
    else:
        b += path("M70,50 Q130,30 120,-20", None, "outline", 30)
        b += path("M70,50 Q130,30 120,-20", None, fur, 18)
    b += ellipse(0, 20, 86, 90, fur, "outline", 8)
    b += ellipse(0, 36, 50, 62, "white" if pet["fur"] == "grey" else "cream", None, 0)
    if pet.get("patch"):
        b += ellipse(-52, -10, 22, 18, dark, None, 0, 0.9) + ellipse(50, 40, 16, 13, dark, None, 0, 0.9)
    for side in (-1, 1):
        b += ellipse(side * 38, 104, 30, 18, dark if pet.get("socks") else fur, "outline", 7)
        b += line(side * 38 - 8, 104, side * 38 - 8, 116, "outline", 3)
        b += line(side * 38 + 8, 104, side * 38 + 8, 116, "outline", 3)
    return g(b, tr(0, 0, 0, s))


def portrait(pet, cx, cy, s=1.0):
    return g(body_sitting(pet) + g(head(pet), tr(0, -110)), tr(cx, cy, 0, s))
