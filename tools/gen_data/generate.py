#!/usr/bin/env python3
"""Writes the property lists, the particle textures and the font into <out>/res-normal/.

- write/PenInfo.plist from assets/data/pen_colors.json;
- content/ribbon/ribbon_fall.plist and content/kouchou.plist from assets/data/particles/*.json,
  with their textures rasterised from the SVG beside each JSON;
- config/studio_fonts/GROBOLD.ttf and its licence from assets/fonts/;
- icon/kidsvet.png, the window's icon, from the desktop icon assets/icon/org.kidsvet.KidsVet.svg.

The XML is written by hand (not by a library) so that the bytes depend on nothing but the data.
"""

import argparse
import json
import os
import shutil
import subprocess
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "assets")

PEN_KINDS = ["chalk", "bicolor", "watercolour", "highlighters"]
PARTICLES = [
    ("ribbon_fall.json", "content/ribbon/ribbon_fall.plist"),
    ("kouchou.json", "content/kouchou.plist"),
]
INTEGER_FIELDS = ("format", "totalParticles")
FONT = ("Quicksand-Bold.ttf", "Quicksand-Bold-LICENSE.txt")
# The size window managers ask for most; they scale it for the title bar and the task switcher.
ICON = ("org.kidsvet.KidsVet.svg", "icon/kidsvet.png", 128)


# ---- plist writing ---------------------------------------------------------------------------


def plist_value(value, indent):
    pad = "\t" * indent
    if isinstance(value, bool):
        return f"{pad}<{'true' if value else 'false'}/>\n"
    if isinstance(value, int):
        return f"{pad}<integer>{value}</integer>\n"
    if isinstance(value, float):
        text = repr(value)
        return f"{pad}<real>{text}</real>\n"
    if isinstance(value, str):
        return f"{pad}<string>{escape(value)}</string>\n"
    if isinstance(value, list):
        inner = "".join(plist_value(v, indent + 1) for v in value)
        return f"{pad}<array>\n{inner}{pad}</array>\n"
    if isinstance(value, dict):
        inner = ""
        for k, v in value.items():  # keys in the order the data gives them
            inner += f"{pad}\t<key>{escape(k)}</key>\n" + plist_value(v, indent + 1)
        return f"{pad}<dict>\n{inner}{pad}</dict>\n"
    raise TypeError(f"no plist form for {value!r}")


def write_plist(path, root):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n'
    text += plist_value(root, 0) + "</plist>\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# ---- pen colours -----------------------------------------------------------------------------


def mix(rgb, other, amount):
    return [round(c + (o - c) * amount) for c, o in zip(rgb, other)]


WHITE = [255, 255, 255]
BLACK = [0, 0, 0]


def pen_entry(kind, rgb):
    """Brush ("pen") and outline ("stroke") colour of one icon, as r,g,b,a text."""
    if kind == "chalk":
        # Chalk is a little dusty: a fifth of the way to white, fully opaque.
        pen, stroke = mix(rgb, WHITE, 0.2) + [255], rgb + [255]
    elif kind == "bicolor":
        # Two-tone: the colour over a deeper outline of the same hue.
        pen, stroke = rgb + [255], mix(rgb, BLACK, 0.45) + [255]
    elif kind == "watercolour":
        # See-through, so strokes layer like paint.
        pen, stroke = rgb + [170], rgb + [5]
    elif kind == "highlighters":
        # A glowing marker: a lighter core over a bright, half-clear halo of the colour. The core
        # keeps most of the colour so that neighbouring hues still tell apart.
        pen, stroke = mix(rgb, WHITE, 0.3) + [255], rgb + [190]
    else:
        raise ValueError(kind)
    return {"pen": ",".join(map(str, pen)), "stroke": ",".join(map(str, stroke))}


def pen_info():
    with open(os.path.join(ASSETS, "data", "pen_colors.json"), encoding="utf-8") as f:
        hues = [rgb for _, rgb in json.load(f)["hues"]]
    if len(hues) != 24:
        raise ValueError(f"pen_colors.json has {len(hues)} hues, the picker shows 24 icons")
    return {kind: [pen_entry(kind, rgb) for rgb in hues] for kind in PEN_KINDS}


# ---- particles -------------------------------------------------------------------------------


def particle_plist(settings):
    """The particle file's dictionary (the engine's particle format 1): every field of the JSON
    except our own notes, numbers as reals, colours as arrays of four reals."""
    out = {}
    for key, value in settings.items():
        if key in ("comment", "svg"):
            continue
        if isinstance(value, list):
            out[key] = [float(v) for v in value]
        elif isinstance(value, (bool, str)):
            out[key] = value
        elif key in INTEGER_FIELDS:
            out[key] = int(value)
        else:
            out[key] = float(value)
    return out


def rasterise(svg, png):
    os.makedirs(os.path.dirname(png), exist_ok=True)
    subprocess.run(["rsvg-convert", "-o", png, svg], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(ROOT, "Resources"),
                        help="resource root to write into (res-normal/ is created inside)")
    args = parser.parse_args()
    res = os.path.join(args.out, "res-normal")

    write_plist(os.path.join(res, "write", "PenInfo.plist"), pen_info())

    for json_name, plist_name in PARTICLES:
        with open(os.path.join(ASSETS, "data", "particles", json_name), encoding="utf-8") as f:
            settings = json.load(f)
        plist_path = os.path.join(res, plist_name)
        write_plist(plist_path, particle_plist(settings))
        # The texture lies beside its particle file, named as the file names it.
        rasterise(os.path.join(ASSETS, "data", "particles", settings["svg"]),
                  os.path.join(os.path.dirname(plist_path), settings["texture"]))

    fonts = os.path.join(res, "config", "studio_fonts")
    os.makedirs(fonts, exist_ok=True)
    shutil.copyfile(os.path.join(ASSETS, "fonts", FONT[0]), os.path.join(fonts, "GROBOLD.ttf"))
    shutil.copyfile(os.path.join(ASSETS, "fonts", FONT[1]),
                    os.path.join(fonts, "GROBOLD-LICENSE.txt"))

    icon_svg, icon_png, icon_size = ICON
    os.makedirs(os.path.join(res, os.path.dirname(icon_png)), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(icon_size), "-h", str(icon_size), "-o",
                    os.path.join(res, icon_png), os.path.join(ASSETS, "icon", icon_svg)], check=True)


if __name__ == "__main__":
    main()
