"""The six UI layouts, written from data in the layout file format (docs/layout-format.md).

All positions are in the 960 x 640 design frame. Every root fits the screen: what the
screens place around the design frame's centre (pets, play button, photo) stays centred
with it, and the buttons along the edges dock to the screen's edges, so on a wider or
taller screen they move out with the edges. Buttons keep at least 24 units from the
frame's edges and are 96 units or more across; every widget the game looks up by name has
the kind the game expects (see REQUIRED).
"""
import json
import os

UI = "config/studio_ui/"
FONT = "config/studio_fonts/GROBOLD.ttf"

# widget name -> kind, for every layout; the resource test checks the same table
REQUIRED = {
    "config/home.json": {"public_btn_play": "Button", "public_btn_more": "Button",
                         "public_btn_music": "CheckBox", "public_btn_set": "Button"},
    "config/select.json": {"select_PageView": "PageView", "select_1": "Button", "select_2": "Button",
                           "select_3": "Button", "select_4": "Button", "public_btn_home": "Button",
                           "public_btn_more": "Button", "public_btn_music": "CheckBox"},
    "config/game.json": {"surgicaltray": "ImageView", "public_btn_back": "Button"},
    "config/dressup.json": {"public_btn_back": "Button", "public_btn_delete": "Button",
                            "public_btn_photo": "Button", "plate_1": "Button", "accessories_1": "Button",
                            "clothes_1": "Button", "dressup_box_sub": "Panel"},
    "config/design.json": dict({"public_btn_back": "Button", "design_btn_save": "Button",
                                "design_btn_scrawl": "Button", "design_btn_photoframe": "Button",
                                "design_btn_reset": "Button"},
                               **{"Button_%d" % i: "Button" for i in range(51, 57)}),
    "config/popup.json": {"popup_btn_yes": "Button", "popup_btn_no": "Button", "text": "Text"},
}


# edges a direct child of the root keeps its distance to
TOP_LEFT = ["left", "top"]
TOP_RIGHT = ["right", "top"]
BOTTOM_LEFT = ["left", "bottom"]
BOTTOM_RIGHT = ["right", "bottom"]
RIGHT = ["right", "center"]


def button(name, picture, x, y, dock=None, **extra):
    w = {"kind": "Button", "name": name, "normal": picture, "position": [x, y]}
    if dock:
        w["dock"] = dock
    w.update(extra)
    return w


def music_box(x, y, dock):
    # ticked means muted: the tick is the whole "sound off" badge drawn over the box
    return {"kind": "CheckBox", "name": "public_btn_music", "box": UI + "public/btn_music_on.png",
            "tick": UI + "public/btn_music_off.png", "selected": False, "position": [x, y], "dock": dock}


def back_button(**extra):
    return button("public_btn_back", UI + "public/btn_back.png", 78, 562, TOP_LEFT, **extra)


def root(name, children, **extra):
    r = {"kind": "Widget", "name": name, "size": [960, 640], "fit": "screen", "children": children}
    r.update(extra)
    return r


def home():
    return root("home_root", [
        # the play button the child taps is the screen's own menu item at (480, 222); this
        # one only fulfils the layout contract, so it stays hidden and never takes a touch
        button("public_btn_play", UI + "home/home_play_1.png", 480, 222, visible=False, tag=257),
        button("public_btn_more", UI + "public/btn_more.png", 88, 86, BOTTOM_LEFT, tag=258),
        music_box(756, 86, BOTTOM_RIGHT),
        button("public_btn_set", UI + "public/btn_set.png", 872, 86, BOTTOM_RIGHT, tag=261),
    ])


def select():
    pages = []
    for p in range(2):
        a, b = 2 * p + 1, 2 * p + 2
        pages.append({"kind": "Panel", "name": "select_page_%d" % (p + 1), "children": [
            button("select_%d" % a, UI + "select/pet_%d.png" % a, 268, 288, pressedScale=1.05),
            button("select_%d" % b, UI + "select/pet_%d.png" % b, 692, 288, pressedScale=1.05),
        ]})
    return root("select_root", [
        # the pages stay the design frame, centred, so the pets stay where the child swipes
        {"kind": "PageView", "name": "select_PageView", "size": [960, 640], "position": [0, 0], "stretch": True, "pages": pages},
        button("public_btn_home", UI + "public/btn_home.png", 78, 562, TOP_LEFT),
        music_box(768, 562, TOP_RIGHT),
        button("public_btn_more", UI + "public/btn_more.png", 882, 562, TOP_RIGHT),
    ])


def game():
    return root("game_root", [
        # the tray's own origin is its bottom-left corner: the tools sit at x = 80 in it, and
        # the anchor keeps them 90 units inside the frame's right edge once the tray has slid
        # in; the screen moves it itself, to the design frame's x 866 at the screen's bottom
        {"kind": "ImageView", "name": "surgicaltray", "image": "content/game/surgicaltray.png",
         "anchor": [0.18, 0], "position": [866, -63], "dock": ["center", "bottom"], "z": 1},
        back_button(z=2),
    ])


def dressup():
    return root("dressup_root", [
        # behind the picker, which the screen centres 220 units left of the screen's right edge
        # (its grid is 120 x 380 around (740, 296)); it clears the photo button below it
        {"kind": "Panel", "name": "dressup_box_sub", "size": [150, 420], "anchor": [0.5, 0.5],
         "position": [740, 301], "backgroundImage": UI + "dressup/box_sub.png", "visible": False,
         "dock": RIGHT},
        back_button(),
        button("clothes_1", UI + "dressup/btn_clothes.png", 884, 474, RIGHT),
        button("accessories_1", UI + "dressup/btn_accessories.png", 884, 356, RIGHT),
        button("plate_1", UI + "dressup/btn_plate.png", 884, 238, RIGHT),
        button("public_btn_photo", UI + "public/btn_photo.png", 874, 96, BOTTOM_RIGHT),
        button("public_btn_delete", UI + "public/btn_delete.png", 86, 90, BOTTOM_LEFT),
    ])


def design():
    ds = UI + "design/"
    kids = [
        # the tool column along the right edge; the photo and its frame stay centred
        {"kind": "ImageView", "name": "design_panel", "image": ds + "panel.png", "position": [836, 334],
         "dock": RIGHT},
        back_button(),
        button("design_btn_scrawl", ds + "btn_scrawl.png", 784, 548, RIGHT),
        button("design_btn_reset", ds + "btn_reset.png", 888, 548, RIGHT),
    ]
    for k, i in enumerate(range(51, 57)):
        kids.append(button("Button_%d" % i, ds + "pen_%d.png" % i, 784 + (k % 2) * 104, 442 - (k // 2) * 104, RIGHT))
    kids.append(button("design_btn_photoframe", ds + "btn_photoframe.png", 778, 120, RIGHT))
    kids.append(button("design_btn_save", ds + "btn_save.png", 884, 120, RIGHT))
    return root("design_root", kids)


def popup():
    pp = UI + "popup/"
    # the dialog centres the root on the screen; fitting it, the root catches touches on the
    # whole screen and the dim panel covers it
    return {
        "kind": "Panel", "name": "popup_root", "size": [960, 640], "fit": "screen", "touchEnabled": True,
        "children": [{
            "kind": "Panel", "name": "popup_dim", "stretch": True,
            "backgroundColor": "#000000", "backgroundOpacity": 110,
        }, {
            "kind": "ImageView", "name": "popup_box", "image": pp + "popup_bg.png", "position": [480, 320],
            "children": [
                {"kind": "Text", "name": "text", "text": " ", "font": FONT, "fontSize": 30,
                 "textColor": "#4A3B5C", "area": [500, 180], "hAlign": "center", "vAlign": "center",
                 "position": [300, 248]},
                # inside the box, clear of its border
                button("popup_btn_yes", pp + "btn_yes.png", 190, 98, tag=11),
                button("popup_btn_no", pp + "btn_no.png", 410, 98, tag=12),
            ]}],
    }


LAYOUTS = {
    "config/home.json": home,
    "config/select.json": select,
    "config/game.json": game,
    "config/dressup.json": dressup,
    "config/design.json": design,
    "config/popup.json": popup,
}


def pictures_of(widget):
    out = []
    for key in ("normal", "pressed", "disabled", "box", "boxPressed", "boxDisabled", "tick", "tickDisabled",
                "image", "backgroundImage", "track", "progress", "thumb", "thumbPressed", "thumbDisabled"):
        if key in widget:
            out.append(widget[key])
    for child in widget.get("children", []) + widget.get("pages", []):
        out.extend(pictures_of(child))
    return out


def check(name, tree):
    found = {}

    def walk(w):
        if w.get("name") and w["name"] not in found:
            found[w["name"]] = w["kind"]
        for c in w.get("children", []) + w.get("pages", []):
            walk(c)

    walk(tree)
    for wname, kind in REQUIRED[name].items():
        if found.get(wname) != kind:
            raise SystemExit("%s: widget %s should be a %s, is %s" % (name, wname, kind, found.get(wname)))


def write_all(res, write):
    names = []
    for name, fn in LAYOUTS.items():
        tree = fn()
        check(name, tree)
        data = {"format": 1, "root": tree}
        text = json.dumps(data, indent=2, sort_keys=False) + "\n"
        write(os.path.join(res, name), text)
        names.append(name)
    return names
