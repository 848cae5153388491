#!/usr/bin/env python3
"""Writes manifest.txt: every resource the game asks for, and what each must contain.

Sources: the sound list of tools/gen_sound/sounds.txt, the contracts below (the names the game's
code uses), and, when they exist, the picture lists of the art generators
(tools/gen_screens/manifest.txt, tools/gen_pets/manifest.txt; one resource name a line, "#"
comments). Lines are "check | name | more fields"; see ManifestTest.cpp for each check.
Run it again after a generator's list changes and commit the result.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

PEN_KINDS = ["chalk", "bicolor", "watercolour", "highlighters", "magic_pen"]
CATEGORIES = {"decoration": 14, "clothes1": 6, "clothes2": 6, "clothes3": 6, "clothes4": 6}

PICTURES = [
    "config/studio_ui/home/home_play_1.png",
    "config/studio_ui/home/home_play_2.png",
    "content/bg/bg.jpg",
    "content/bg/bg_dress.jpg",
    "content/bg/bg_game.jpg",
    "content/bg/bg_home.jpg",
    "content/bg/dress_bunting.png",
    "content/bg/dress_rail.png",
    "content/bg/select_bunting.png",
    "content/select/hand.png",
    "content/select/page_off.png",
    "content/select/page_on.png",
    "content/share/share_bg.png",
    "icon_bg.png",
    "pen/magic_pen_1.png",
    "write/bg_colour.png",
    "write/bg_icon.png",
    "write/close.png",
    "write/sound_volume_1.png",
    "write/sound_volume_2.png",
] + [
    "content/game/" + n + ".png"
    for n in (
        "bandage_2_d bandaid_active bandaid_d bottle_off bottle_open bruise_iodine circle "
        "cotton_1 cotton_2 dazhen dialogbox_bg gauze_roller_bandage glass_1 glass_2 glass_6 "
        "glass_7 insects magnify_1 magnify_4 magnifying_glass magnifying_glass_mask point "
        "skin_2 surgicaltray thermometer toothbrush_d tweezers_2_d tweezers_d tweezers_u "
        "workdrum_d x_ray x_ray_mask"
    ).split()
]
PICTURES += [f"content/game/x_ray/{p}_bad_bone.png" for p in ("dog1", "cat2", "dog2", "cat1")]
PICTURES += [f"pen/pen_brush_{i}.png" for i in range(1, 5)]
PICTURES += [f"content/share/{i}.png" for i in range(1, 4)]
PICTURES += [f"content/necklet/necklet_{i}.png" for i in range(11)]
PICTURES += [f"content/necklet/icon/necklet_{i}.png" for i in range(11)]
PICTURES += [f"write/{k}.png" for k in PEN_KINDS]
PICTURES += [f"write/{k}/icon_{k}_{i}.png" for k in PEN_KINDS for i in range(1, 25)]
for cat, count in CATEGORIES.items():
    PICTURES += [f"{cat}/icon/{i}.png" for i in range(count)]
    PICTURES += [f"{cat}/{i}.png" for i in range(count)]

# layout -> [(kind, widget name, ancestor that must hold it or "")]
LAYOUTS = {
    "config/home.json": [
        ("Button", "public_btn_play", ""),
        ("Button", "public_btn_more", ""),
        ("CheckBox", "public_btn_music", ""),
        ("Button", "public_btn_set", ""),
    ],
    "config/select.json": [("PageView", "select_PageView", "")]
    + [("Button", f"select_{i}", "select_PageView") for i in range(1, 5)]
    + [
        ("Button", "public_btn_home", ""),
        ("Button", "public_btn_more", ""),
        ("CheckBox", "public_btn_music", ""),
    ],
    "config/game.json": [("any", "surgicaltray", ""), ("Button", "public_btn_back", "")],
    "config/dressup.json": [
        ("Button", n, "")
        for n in ("public_btn_back", "public_btn_delete", "public_btn_photo", "plate_1",
                  "accessories_1", "clothes_1")
    ]
    + [("Panel", "dressup_box_sub", "")],
    "config/design.json": [
        ("Button", n, "")
        for n in ["public_btn_back", "design_btn_save", "design_btn_scrawl",
                  "design_btn_photoframe", "design_btn_reset"]
        + [f"Button_5{i}" for i in range(1, 7)]
    ],
    "config/popup.json": [
        ("Button", "popup_btn_yes", ""),
        ("Button", "popup_btn_no", ""),
        ("Text", "text", ""),
    ],
}

PET_BONES = ["duangu1", "duangu2", "duangu3", "kouchou", "dazhen", "ear red", "rash", "insects",
             "neck", "dress", "x_ray", "glass iodine", "bruise iodine"]
DOG_ACTIONS = ["nose", "tongue", "bark", "foot", "eat", "tail"]
CAT_ACTIONS = ["ear", "eye", "foot", "tail", "tongue"]
PET_MOVES = [("Standby", "loops"), ("x_ray", "any")]
TOOL_MOVES = [("doctor", "ends"), ("bandage-leg", "ends"), ("bandage-back", "ends"),
              ("needle", "ends"), ("plate", "ends"), ("tick", "loops")]

# file, armature name, bones, movements
ARMATURES = [
    ("ani/dog1/dog1.ExportJson", "dog1", PET_BONES,
     PET_MOVES + [(m, "any") for m in DOG_ACTIONS]),
    ("ani/cat2/cat2.ExportJson", "cat2", PET_BONES,
     PET_MOVES + [(m, "any") for m in CAT_ACTIONS]),
    ("ani/dog2/dog2.ExportJson", "dog2", PET_BONES,
     PET_MOVES + [(m, "any") for m in DOG_ACTIONS]),
    ("ani/cat1/cat.ExportJson", "cat", PET_BONES,
     PET_MOVES + [(m, "any") for m in CAT_ACTIONS]),
    ("ani/dog2_tools/dog2_tools.ExportJson", "dog2_tools", [], TOOL_MOVES),
    ("ani/cat2_tools/cat2_tools.ExportJson", "cat2_tools", [], TOOL_MOVES),
    ("ani/dog1_tools/model_2.ExportJson", "model_2", [], TOOL_MOVES),
    ("ani/cat_tools/cat_tools.ExportJson", "cat_tools", [], TOOL_MOVES),
    ("ani/TMX0815_thermometer/TMX0815_thermometer.ExportJson", "TMX0815_thermometer", [],
     [("106f", "ends"), ("101f", "ends")]),
]


def read_names(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [ln.strip() for ln in f if ln.strip() and not ln.lstrip().startswith("#")]


def main():
    lines = ["# Every resource the game asks for. Written by build_manifest.py: edit that, not this."]

    lines.append("# Sounds (music is asked for as .m4a and shipped as the sibling .ogg)")
    with open(os.path.join(ROOT, "tools", "gen_sound", "sounds.txt"), encoding="utf-8") as f:
        for ln in f:
            if ln.strip() and not ln.lstrip().startswith("#"):
                name, recipe = (p.strip() for p in ln.split("|")[:2])
                lines.append(f"{'music' if recipe.startswith('music:') else 'sound'} | {name}")

    lines.append("# Property lists, particles and the font")
    lines.append("pens | write/PenInfo.plist")
    lines.append("particle | content/ribbon/ribbon_fall.plist")
    lines.append("particle | content/kouchou.plist")
    lines.append("font | config/studio_fonts/GROBOLD.ttf")

    lines.append("# Layouts and the widgets the game looks up in them")
    for layout, widgets in LAYOUTS.items():
        lines.append(f"layout | {layout}")
        for kind, name, within in widgets:
            lines.append(f"widget | {layout} | {kind} | {name}" + (f" | {within}" if within else ""))

    lines.append("# Armatures, their bones and movements")
    for path, name, bones, moves in ARMATURES:
        lines.append(f"armature | {path} | {name}")
        lines += [f"bone | {path} | {b}" for b in bones]
        lines += [f"movement | {path} | {m} | {how}" for m, how in moves]

    pictures = list(PICTURES)
    for extra in ("tools/gen_screens/manifest.txt", "tools/gen_pets/manifest.txt"):
        pictures += [n for n in read_names(os.path.join(ROOT, extra))
                     if n.endswith((".png", ".jpg"))]
    lines.append("# Pictures")
    seen = set()
    for p in pictures:
        if p not in seen:
            seen.add(p)
            lines.append(f"picture | {p}")

    with open(os.path.join(HERE, "manifest.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
