"""Buttons, check boxes, home play button and halo, hand hint, dialog, selection cards.

Every button is a round (or rounded-square) badge in one colour with the thick soft
outline, a white top shine and a white icon; at least 96 units across for small fingers.
"""
import math

from svgkit import (bone, circle, cloud, cross, doc, ellipse, g, heart, line, n, path, paw, poly,
                    rect, shine, star, star_pts, tr)
import pets

UI = "config/studio_ui/"


def badge(size, colour, icon, shape="circle"):
    c = size / 2.0
    s = ""
    if shape == "circle":
        s += circle(c + 3, c + 5, c - 7, "shadow", None, 0)
        s += circle(c, c, c - 7, colour, "outline", 8)
        s += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (n(c - (c - 18)), n(c - 6), n(c - 18), n(c - 18), n(c + (c - 18)), n(c - 6)),
                  None, "white", 7, 0.35)
    else:
        s += rect(10, 12, size - 16, size - 16, 28, "shadow", None, 0)
        s += rect(6, 6, size - 16, size - 16, 28, colour, "outline", 8)
        s += rect(18, 16, size - 40, 10, 5, "white", None, 0, 0.35)
    s += g(icon, tr(c, c + 2))
    return doc(size, size, s)


def white(d, sw=0):
    return path(d, "white", "outline", 5)


def icon_back():
    return path("M-26,0 L2,-26 L2,-12 L26,-12 L26,12 L2,12 L2,26 Z", "white", "outline", 5)


def icon_next():
    return g(icon_back(), "scale(-1 1)")


def icon_home():
    return (poly([(-30, -2), (0, -30), (30, -2)], "white", "outline", 5) +
            rect(-22, -6, 44, 34, 6, "white", "outline", 5) + rect(-8, 8, 16, 20, 5, "coral", "outline", 4))


def icon_more():
    s = ""
    for (x, y, c) in ((-15, -15, "sun"), (15, -15, "mint"), (-15, 15, "pink"), (15, 15, "sky")):
        s += rect(x - 12, y - 12, 24, 24, 7, c, "outline", 5)
    return s


def icon_note(off=False):
    s = (ellipse(-12, 18, 11, 9, "white", "outline", 5) + ellipse(16, 12, 11, 9, "white", "outline", 5) +
         path("M-2,18 L-2,-22 L26,-28 L26,12", None, "outline", 12) + path("M-2,18 L-2,-22 L26,-28 L26,12", None, "white", 5) +
         path("M-2,-12 L26,-18", None, "white", 5))
    if off:
        s += line(-30, -30, 30, 30, "outline", 14) + line(-30, -30, 30, 30, "red", 8)
    return s


def icon_gear():
    pts = star_pts(0, 0, 32, 24, 8, -90)
    return poly(pts, "white", "outline", 5) + circle(0, 0, 10, "sky_deep", "outline", 5)


def icon_trash():
    return (rect(-22, -18, 44, 46, 8, "white", "outline", 5) + rect(-28, -28, 56, 10, 5, "white", "outline", 5) +
            rect(-8, -34, 16, 8, 3, "white", "outline", 4) +
            "".join(line(x, -8, x, 18, "outline", 4) for x in (-10, 0, 10)))


def icon_camera():
    return (rect(-34, -18, 68, 46, 12, "white", "outline", 5) + rect(-14, -28, 28, 14, 5, "white", "outline", 5) +
            circle(0, 5, 15, "sky_deep", "outline", 5) + circle(-4, 1, 4, "white", None, 0) +
            circle(24, -8, 4, "coral", None, 0))


def icon_plate():
    return (ellipse(0, 12, 34, 14, "white", "outline", 5) + ellipse(0, 10, 22, 8, "sky", None, 0) +
            bone(0, -4, 40, 12, "bone", "outline", 3, -10))


def icon_bow():
    return (poly([(0, 0), (-32, -20), (-32, 20)], "white", "outline", 5) + poly([(0, 0), (32, -20), (32, 20)], "white", "outline", 5) +
            circle(0, 0, 9, "pink", "outline", 5) + star(24, -26, 10, "sun", "outline", 3))


def icon_shirt():
    return path("M-14,-28 Q0,-18 14,-28 L34,-16 L26,0 L18,-4 L18,28 L-18,28 L-18,-4 L-26,0 L-34,-16 Z",
                "white", "outline", 5) + circle(0, 6, 6, "red", "outline", 3)


def icon_save():
    return (rect(-28, -28, 56, 56, 10, "white", "outline", 5) + rect(-16, -28, 32, 18, 4, "sky", "outline", 4) +
            heart(0, 12, 12, "red", "outline", 3))


def icon_frame():
    return (rect(-30, -26, 60, 52, 8, "sun", "outline", 5) + rect(-18, -14, 36, 28, 4, "sky", "outline", 4) +
            path("M-18,14 L-4,0 L6,8 L12,2 L18,10 L18,14 Z", "grass", None, 0))


def icon_eraser():
    return g(rect(-30, -14, 60, 28, 8, "pink", "outline", 5) + rect(8, -14, 22, 28, 6, "white", "outline", 5), tr(0, 0, -30))


def icon_pencil(col="sun"):
    return g(rect(-8, -30, 16, 46, 4, col, "outline", 5) + poly([(-8, 16), (8, 16), (0, 32)], "peach", "outline", 5) +
             rect(-8, -36, 16, 10, 4, "pink", "outline", 4), tr(0, 0, 35))


def icon_tick():
    return path("M-26,2 L-8,20 L28,-18", None, "outline", 22) + path("M-26,2 L-8,20 L28,-18", None, "white", 12)


def icon_cross():
    return (path("M-20,-20 L20,20 M20,-20 L-20,20", None, "outline", 22) +
            path("M-20,-20 L20,20 M20,-20 L-20,20", None, "white", 12))


# pen buttons: chalk, plain pen, two-colour pen, watercolour brush, highlighter, magic wand
def pen_icon(kind):
    if kind == "chalk":
        return g(rect(-10, -30, 20, 60, 6, "white", "outline", 5) + rect(-10, -30, 20, 14, 6, "sky", "outline", 4), tr(0, 0, 30))
    if kind == "pen":
        return g(rect(-9, -32, 18, 48, 5, "charcoal", "outline", 5) + poly([(-9, 16), (9, 16), (0, 34)], "white", "outline", 5) +
                 circle(0, 30, 2, "outline", None, 0), tr(0, 0, 30))
    if kind == "bicolor":
        return g(rect(-10, -32, 20, 24, 5, "coral", "outline", 5) + rect(-10, -8, 20, 24, 5, "sky_deep", "outline", 5) +
                 poly([(-10, 16), (10, 16), (0, 34)], "coral", "outline", 5), tr(0, 0, 30))
    if kind == "watercolour":
        return g(rect(-5, -36, 10, 40, 4, "brown", "outline", 4) + rect(-8, 2, 16, 8, 3, "grey", "outline", 4) +
                 path("M-8,10 Q-10,26 0,36 Q10,26 8,10 Z", "purple", "outline", 4), tr(0, 0, 30))
    if kind == "highlighter":
        return g(rect(-12, -32, 24, 44, 6, "sun", "outline", 5) + poly([(-12, 12), (12, 12), (6, 32), (-6, 32)], "sun", "outline", 5) +
                 rect(-12, -10, 24, 8, 3, "white", None, 0, 0.6), tr(0, 0, 30))
    if kind == "magic":
        return (line(-24, 26, 10, -8, "outline", 14) + line(-24, 26, 10, -8, "purple", 7) +
                star(14, -14, 20, "sun", "outline", 5) + star(-20, -22, 7, "pink", "outline", 3) + star(26, 20, 6, "mint", "outline", 3))
    raise KeyError(kind)


def play_button():
    w = 230
    c = w / 2
    s = circle(c + 4, c + 7, 100, "shadow", None, 0)
    s += circle(c, c, 100, "coral", "outline", 10)
    s += circle(c, c, 82, "orange", None, 0)
    s += path("M%s,%s A70,70 0 0 1 %s,%s" % (n(c - 66), n(c - 20), n(c + 40), n(c - 64)), None, "white", 10, 0.45)
    s += path("M92,70 L92,160 L168,115 Z", "white", "outline", 9)
    s += paw(c + 52, c + 56, 14, "sun", "outline", 3)
    return doc(w, w, s)


def halo():
    w = 380
    c = w / 2
    s = ""
    for i in range(12):
        a0 = math.radians(i * 30 - 6)
        a1 = math.radians(i * 30 + 6)
        s += poly([(c + 100 * math.cos(a0), c + 100 * math.sin(a0)), (c + 186 * math.cos(a0 - 0.05), c + 186 * math.sin(a0 - 0.05)),
                   (c + 186 * math.cos(a1 + 0.05), c + 186 * math.sin(a1 + 0.05)), (c + 100 * math.cos(a1), c + 100 * math.sin(a1))],
                  "sun", None, 0)
    # solid enough that the hills' outlines behind it do not show through
    s += circle(c, c, 128, "cream", None, 0)
    s += circle(c, c, 128, "sun", None, 0, 0.55)
    for i in range(6):
        a = math.radians(i * 60 + 15)
        s += star(c + 150 * math.cos(a), c + 150 * math.sin(a), 14, "white", "outline", 4)
    return doc(w, w, s)


def hand():
    """A pointing hand (finger to the left) that shows the swipe."""
    w, h = 150, 130
    s = path("M62,44 L18,44 Q4,44 4,56 Q4,68 18,68 L60,68", "peach", "outline", 7)
    s += path("M56,40 Q70,30 92,34 L124,40 Q140,44 140,70 L138,100 Q134,120 110,120 L76,120 "
              "Q60,120 56,104 L52,60 Z", "peach", "outline", 7)
    for y in (74, 92, 108):
        s += path("M56,%d Q40,%d 46,%d Q54,%d 62,%d" % (y - 8, y - 2, y + 10, y + 12, y + 8), "peach", "outline", 6)
    s += rect(118, 36, 28, 88, 10, "sky_deep", "outline", 6)
    s += shine(86, 50, 20, 6, 0, 0.45)
    return doc(w, h, s)


def page_dot(on):
    """One dot of the selection's page row: the page shown is a big sun dot, others small."""
    w = 40
    if on:
        s = circle(w / 2 + 1, w / 2 + 2, 15, "shadow", None, 0)
        s += circle(w / 2, w / 2, 15, "sun", "outline", 5) + shine(w / 2 - 4, w / 2 - 5, 5, 3, -30, 0.7)
    else:
        s = circle(w / 2, w / 2, 10, "white", "outline", 5, 0.85)
    return doc(w, w, s)


def popup_box():
    w, h = 600, 380
    s = rect(14, 18, 580, 356, 50, "shadow", None, 0)
    s += rect(6, 6, 580, 356, 50, "cream", "outline", 10)
    s += rect(26, 26, 540, 316, 36, None, "sun", 6, 0.9)
    for x, y in ((40, 40), (552, 40), (40, 328), (552, 328)):
        s += paw(x, y, 12, "pink", "outline", 3)
    s += shine(120, 30, 60, 8, 0, 0.6)
    return doc(w, h, s)


def select_card(model):
    """A pet on a rounded card; the whole card is the button."""
    pet = pets.PETS[model]
    w, h = 340, 420
    colours = {0: "sun", 1: "mint", 2: "sky", 3: "pink"}
    s = rect(14, 16, w - 20, h - 22, 44, "shadow", None, 0)
    s += rect(8, 8, w - 20, h - 22, 44, colours[model], "outline", 10)
    s += rect(26, 26, w - 56, h - 58, 32, "white", None, 0, 0.35)
    s += ellipse(w / 2 - 2, 360, 110, 18, "shadow", None, 0)
    s += pets.portrait(pet, w / 2 - 2, 262, 0.95)
    # two paws in the top corners, clear of ears and tails
    for x, y in ((44, 50), (290, 50)):
        s += paw(x, y, 11, "white", "outline", 3, opacity=0.8)
    return doc(w, h, s)


def panel(w, h, colour="cream", radius=40):
    s = rect(10, 12, w - 16, h - 16, radius, "shadow", None, 0)
    s += rect(6, 6, w - 16, h - 16, radius, colour, "outline", 8)
    s += rect(22, 20, w - 48, 10, 5, "white", None, 0, 0.45)
    return doc(w, h, s)


def chosen_ring():
    """The ring around the chosen pen's badge (a 96 badge centred in it, drawn 2 units up-left
    of its picture's middle, as the badges' shadow leaves it)."""
    s = rect(6, 6, 104, 104, 34, None, "outline", 16)
    s += rect(6, 6, 104, 104, 34, None, "sun", 8)
    return doc(120, 120, s)


def little_landscape(x, y, w, h):
    """Sky, a smiling sun, a cloud and a green hill: what a framed picture shows."""
    body = rect(x, y, w, h, 6, "sky", None, 0)
    body += circle(x + w * 0.74, y + h * 0.32, h * 0.18, "sun", "outline", 4)
    body += cloud(x + w * 0.3, y + h * 0.3, h * 0.11, "white", "outline", 3)
    body += path("M%s,%s Q%s,%s %s,%s L%s,%s L%s,%s Z" % (
        n(x), n(y + h * 0.72), n(x + w * 0.45), n(y + h * 0.38), n(x + w), n(y + h * 0.7),
        n(x + w), n(y + h), n(x), n(y + h)), "grass", None, 0)
    body += heart(x + w * 0.5, y + h * 0.82, h * 0.09, "coral", "outline", 3)
    return body + rect(x, y, w, h, 6, None, "outline", 5)


def gallery_button():
    """The home screen's gallery: a big tilted picture frame on a round badge."""
    w = 150
    c = w / 2
    s = circle(c + 3, c + 6, 66, "shadow", None, 0)
    s += circle(c, c, 66, "purple", "outline", 8)
    s += path("M%s,%s A50,50 0 0 1 %s,%s" % (n(c - 48), n(c - 14), n(c + 30), n(c - 44)), None, "white", 7, 0.35)
    frame = rect(-44, -36, 88, 72, 10, "sun", "outline", 6)
    frame += little_landscape(-30, -23, 60, 46)
    frame += circle(0, -44, 5, "coral", "outline", 3) + line(-14, -36, 0, -44, "outline", 3) + line(14, -36, 0, -44, "outline", 3)
    s += g(frame, tr(c, c + 6, -6))
    return doc(w, w, s)


GALLERY_FRAMES = ("sun", "mint", "sky", "pink")


def gallery_frame(colour):
    """The frame around a thumbnail: 300 x 220 with a cream mat; the picture sits in the
    middle 256 x 176 (the game draws it there)."""
    w, h = 300, 220
    s = rect(10, 14, w - 16, h - 18, 22, "shadow", None, 0)
    s += rect(6, 6, w - 16, h - 16, 22, colour, "outline", 8)
    s += rect(16, 16, w - 36, h - 36, 10, "cream", "outline", 4)
    s += rect(24, 12, w - 64, 6, 3, "white", None, 0, 0.5)
    for x, y in ((18, 18), (w - 22, 18), (18, h - 22), (w - 22, h - 22)):
        s += circle(x, y, 5, "white", "outline", 3)
    return doc(w, h, s)


def gallery_empty():
    """No pictures yet: an empty frame on the wall waiting for the first one."""
    w, h = 440, 340
    s = rect(14, 20, w - 22, h - 26, 34, "shadow", None, 0)
    s += rect(8, 8, w - 22, h - 26, 34, "sun", "outline", 10)
    s += rect(36, 36, w - 78, h - 82, 18, "cream", "outline", 5)
    s += rect(58, 58, w - 122, h - 126, 14, None, "lavender", 6, None, ' stroke-dasharray="18 14"')
    s += circle(w / 2 - 4, h / 2 - 12, 30, "white", "outline", 5)
    s += cross(w / 2 - 4, h / 2 - 12, 17, "mint", "outline", 4)
    for x, y in ((60, 290), (200, 296), (340, 288)):
        s += paw(x, y, 10, "pink", "outline", 3, opacity=0.9)
    s += star(w - 48, 44, 18, "sun", "outline", 4)
    s += heart(50, 50, 13, "coral", "outline", 4)
    return doc(w, h, s)


def pictures():
    P = []

    def add(name, svg):
        w = int(svg.split('width="')[1].split('"')[0])
        h = int(svg.split('height="')[1].split('"')[0])
        P.append((name, w, h, svg))

    add(UI + "home/home_play_1.png", play_button())
    add(UI + "home/home_play_2.png", halo())
    add(UI + "home/home_gallery.png", gallery_button())
    for i, colour in enumerate(GALLERY_FRAMES):
        add("content/gallery/frame_%d.png" % i, gallery_frame(colour))
    add("content/gallery/empty.png", gallery_empty())
    add("content/select/hand.png", hand())
    add("content/select/page_on.png", page_dot(True))
    add("content/select/page_off.png", page_dot(False))
    pub = UI + "public/"
    add(pub + "btn_back.png", badge(104, "sky_deep", icon_back()))
    add(pub + "btn_home.png", badge(104, "sky_deep", icon_home()))
    add(pub + "btn_more.png", badge(104, "purple", icon_more()))
    add(pub + "btn_music_on.png", badge(104, "mint", icon_note(False)))
    add(pub + "btn_music_off.png", badge(104, "grey", icon_note(True)))
    add(pub + "btn_set.png", badge(104, "orange", icon_gear()))
    add(pub + "btn_delete.png", badge(116, "red", icon_trash()))
    add(pub + "btn_photo.png", badge(132, "coral", icon_camera()))
    add(pub + "btn_next.png", badge(104, "grass", icon_next()))
    d = UI + "dressup/"
    add(d + "btn_plate.png", badge(108, "sun", icon_plate(), "square"))
    add(d + "btn_accessories.png", badge(108, "pink", icon_bow(), "square"))
    add(d + "btn_clothes.png", badge(108, "sky", icon_shirt(), "square"))
    add(d + "box_sub.png", panel(150, 420, "cream", 36))
    ds = UI + "design/"
    add(ds + "btn_save.png", badge(112, "grass", icon_save()))
    add(ds + "btn_scrawl.png", badge(96, "orange", icon_pencil("sun")))
    add(ds + "btn_photoframe.png", badge(96, "purple", icon_frame()))
    add(ds + "btn_reset.png", badge(96, "sky_deep", icon_eraser()))
    for i, kind in enumerate(("chalk", "pen", "bicolor", "watercolour", "highlighter", "magic"), 51):
        add(ds + "pen_%d.png" % i, badge(96, ("mint", "white", "sun", "sky", "lavender", "pink")[i - 51], pen_icon(kind), "square"))
    add(ds + "panel.png", panel(236, 564, "cream", 40))
    add(ds + "pen_chosen.png", chosen_ring())
    pp = UI + "popup/"
    add(pp + "popup_bg.png", popup_box())
    add(pp + "btn_yes.png", badge(120, "grass", icon_tick()))
    add(pp + "btn_no.png", badge(120, "red", icon_cross()))
    for m in range(4):
        add(UI + "select/pet_%d.png" % (m + 1), select_card(m))
    # the self-drawn dialog kinds and the picker's default icon tile are never shown,
    # but the game names them, so they exist and match the rest
    add("dialog_bg.png", popup_box())
    add("dialog_btn.png", panel(200, 90, "grass", 36))
    # the parents' corner: a choice not taken (the green pill is the one taken)
    add(pp + "pill_other.png", panel(200, 90, "sky_deep", 36))
    add("icon_bg.png", panel(110, 96, "white", 24))
    return P
