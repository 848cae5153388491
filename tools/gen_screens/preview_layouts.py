#!/usr/bin/env python3
"""Rough screenshots of the layouts: each widget's picture drawn where the layout puts it,
over the screen's background and the pictures the screen places itself, into
build/layouts/<name>.png at a chosen screen size (default 960 x 640).
    python3 tools/gen_screens/preview_layouts.py [--size 1138x640] [--page 1]
"""
import argparse
import base64
import html
import json
import math
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources", "res-normal")


def size_of(rel):
    p = os.path.join(RES, rel)
    with open(p, "rb") as fh:
        d = fh.read(65536)
    if d[:4] == b"\x89PNG":
        return struct.unpack(">II", d[16:24])
    i = 2
    while i < len(d):
        if d[i] == 0xFF and d[i + 1] in (0xC0, 0xC2):
            h, w = struct.unpack(">HH", d[i + 5:i + 9])
            return w, h
        (seg,) = struct.unpack(">H", d[i + 2:i + 4])
        i += 2 + seg
    return (0, 0)


def uri(rel):
    with open(os.path.join(RES, rel), "rb") as fh:
        return "data:image/%s;base64,%s" % ("jpeg" if rel.endswith(".jpg") else "png", base64.b64encode(fh.read()).decode())


def img(rel, cx, cy, H, anchor=(0.5, 0.5), rot=0, scale=1.0):
    w, h = size_of(rel)
    x = cx - w * anchor[0] * scale
    y = H - (cy + h * (1 - anchor[1]) * scale)
    t = ' transform="rotate(%s %s %s)"' % (rot, cx, H - cy) if rot else ""
    return '<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" xlink:href="%s"%s/>' % (x, y, w * scale, h * scale, uri(rel), t)


def widget_svg(w, ox, oy, H, page):
    """ox, oy: world position of the parent's bottom-left corner."""
    if not w.get("visible", True):
        return ""
    kind = w["kind"]
    pic = w.get("normal") or w.get("box") or w.get("image") or w.get("track")
    size = w.get("size")
    if size is None:
        size = list(size_of(pic)) if pic else [0, 0]
    default_anchor = [0, 0] if kind in ("Widget", "Panel", "PageView", "ListView", "ScrollView") else [0.5, 0.5]
    ax, ay = w.get("anchor", default_anchor)
    px, py = w.get("position", [0, 0])
    left, bottom = ox + px - ax * size[0], oy + py - ay * size[1]
    out = ""
    if kind == "Panel" and "backgroundColor" in w:
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" fill-opacity="%.2f"/>' % (
            left, H - bottom - size[1], size[0], size[1], w["backgroundColor"], w.get("backgroundOpacity", 255) / 255.0)
    if kind == "Panel" and "backgroundImage" in w:
        out += '<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" preserveAspectRatio="none" xlink:href="%s"/>' % (
            left, H - bottom - size[1], size[0], size[1], uri(w["backgroundImage"]))
    elif pic and kind != "Panel":
        out += img(pic, left + size[0] / 2, bottom + size[1] / 2, H)
    if kind == "Text":
        out += '<text x="%.1f" y="%.1f" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="%s" text-anchor="middle">%s</text>' % (
            left + size[0] / 2, H - bottom - size[1] / 2, w.get("fontSize", 20), w.get("textColor", "#FFFFFF"), html.escape(w.get("text", "")))
    if kind == "Button" or kind == "CheckBox":
        out += '<text x="%.1f" y="%.1f" font-family="DejaVu Sans" font-size="11" fill="#000" text-anchor="middle">%s</text>' % (
            left + size[0] / 2, H - bottom + 12, html.escape(w.get("name", "")))
    kids = w.get("children", [])
    if kind == "PageView":
        pages = w.get("pages", [])
        kids = [dict(pages[min(page, len(pages) - 1)], size=size, position=[0, 0], anchor=[0, 0])] if pages else []
    for c in kids:
        out += widget_svg(c, left, bottom, H, page)
    return out


SCREENS = {
    "home": ("config/home.json", "content/bg/bg_home.jpg",
             [("config/studio_ui/home/home_play_2.png", 480, 222, 0), ("config/studio_ui/home/home_play_1.png", 480, 222, 0)]),
    "select": ("config/select.json", "content/bg/bg.jpg", [("content/select/hand.png", 960, 320, 0)]),
    "game": ("config/game.json", "content/bg/bg_game.jpg",
             [("content/game/skin_2.png", 583, 385, 0), ("content/game/glass_2.png", 425, 375, 0),
              ("content/game/magnifying_glass.png", 112, 290, 0), ("content/game/thermometer.png", 86.5, 433, 0),
              ("content/game/x_ray.png", 480, 872, 0)]),
    "dressup": ("config/dressup.json", "content/bg/bg_dress.jpg", [("decoration/0.png", 480, 470, 0)]),
    "design": ("config/design.json", None, []),
    "popup": ("config/popup.json", "content/bg/bg_home.jpg", []),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", default="960x640")
    ap.add_argument("--page", type=int, default=0)
    args = ap.parse_args()
    SW, SH = (int(v) for v in args.size.split("x"))
    offx, offy = (SW - 960) / 2.0, (SH - 640) / 2.0
    out_dir = os.path.join(ROOT, "build", "layouts")
    os.makedirs(out_dir, exist_ok=True)
    for screen, (layout, bg, extras) in SCREENS.items():
        with open(os.path.join(RES, layout)) as fh:
            tree = json.load(fh)["root"]
        s = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d">' % (SW, SH),
             '<rect width="100%" height="100%" fill="#000"/>']
        if screen == "design":
            s.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#5CBF72" transform="rotate(-32 %s %s)"/>' % (
                offx + 386 - SW * 0.623 / 2, SH - (offy + 293) - SH * 0.623 / 2, SW * 0.623, SH * 0.623, offx + 386, SH - (offy + 293)))
            s.append(img("content/share/share_bg.png", SW / 2, SH / 2, SH))
            s.append(img("content/share/1.png", SW / 2, SH / 2, SH))
        elif bg:
            s.append(img(bg, SW / 2, SH / 2, SH))
        if screen == "game":
            s.append(img("content/game/surgicaltray.png", 0, 0, SH).replace("", ""))
            s.pop()
        for rel, x, y, rot in extras:
            s.append(img(rel, offx + x, offy + y, SH, rot=rot))
        if screen == "popup":
            tree = dict(tree, anchor=[0.5, 0.5], position=[SW / 2, SH / 2])
            tree["children"][0]["children"][0]["text"] = "Are you sure you want to exit the game?"
            s.append(widget_svg(tree, 0, 0, SH, args.page))
        else:
            # the layout's design frame placed centred on the screen
            s.append(widget_svg(tree, offx, offy, SH, args.page))
        s.append('<rect x="%s" y="%s" width="960" height="640" fill="none" stroke="#f0f" stroke-width="1" stroke-dasharray="6 6"/>' % (offx, offy))
        s.append("</svg>")
        name = "%s_%dx%d_p%d" % (screen, SW, SH, args.page)
        p = os.path.join(out_dir, name + ".svg")
        with open(p, "w") as fh:
            fh.write("\n".join(s))
        subprocess.run(["rsvg-convert", "-o", p[:-4] + ".png", p], check=True)
        print(p[:-4] + ".png")


if __name__ == "__main__":
    main()
