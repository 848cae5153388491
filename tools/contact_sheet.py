#!/usr/bin/env python3
"""Review helper: renders every picture under Resources/res-normal onto contact sheets.

Each picture is drawn scaled into a cell on a checkerboard (so transparency shows), with
its whole resource name (wrapped) and pixel size under it. Output: one sheet,
OUT/contact_sheet.png, or OUT/contact_sheet_N.png with --per-page N (OUT defaults to build/).
    python3 tools/contact_sheet.py [OUT] [--prefix content/game] [--cell 180] [--per-page 60]
"""
import argparse
import base64
import html
import os
import re
import struct
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
RES = os.path.join(ROOT, "Resources", "res-normal")


def image_size(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"\xff\xd8":
        i = 2
        while i < len(data) - 9:
            if data[i] != 0xFF:
                i += 1
                continue
            marker = data[i + 1]
            (seg,) = struct.unpack(">H", data[i + 2:i + 4])
            if marker in (0xC0, 0xC1, 0xC2):
                h, w = struct.unpack(">HH", data[i + 5:i + 9])
                return w, h
            i += 2 + seg
    return None


def wrap_name(name, width):
    """Splits a resource name into lines of at most `width` characters, after a '/' or '_'
    where it can, so the whole name shows without running into the next cell."""
    lines = []
    while len(name) > width:
        cut = max(name.rfind("/", 0, width), name.rfind("_", 0, width))
        cut = cut + 1 if cut > 0 else width
        lines.append(name[:cut])
        name = name[cut:]
    return lines + [name]


def data_uri(path):
    # librsvg only follows links below the sheet's own folder, so embed the pictures
    with open(path, "rb") as fh:
        kind = "jpeg" if path.endswith(".jpg") else "png"
        return "data:image/%s;base64,%s" % (kind, base64.b64encode(fh.read()).decode("ascii"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--prefix", default="")
    ap.add_argument("--cell", type=int, default=180)
    ap.add_argument("--per-page", type=int, default=0,
                    help="pictures per sheet (default 0: every picture on one sheet)")
    ap.add_argument("out", nargs="?", default=None,
                    help="output folder (default: build/ of the repository)")
    ap.add_argument("--out", dest="out_option", default=None, help=argparse.SUPPRESS)
    ap.add_argument("--root", default=RES, help="folder of pictures (default: res-normal)")
    ap.add_argument("--name", default="contact_sheet")
    args = ap.parse_args()
    res = args.root
    args.out = args.out or args.out_option or os.path.join(ROOT, "build")

    names = []
    for base, _, files in os.walk(res):
        for f in files:
            if f.endswith((".png", ".jpg")):
                rel = os.path.relpath(os.path.join(base, f), res)
                if rel.startswith(args.prefix):
                    names.append(rel)
    # numbered pictures in their number order (icon_2 before icon_10)
    names.sort(key=lambda n: [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", n)])
    os.makedirs(args.out, exist_ok=True)
    cell = args.cell
    chars = max(8, (cell - 6) // 6)  # DejaVu Sans at 10 px: about 6 px a character
    lines = max([len(wrap_name(n, chars)) for n in names] or [1])
    label = 13 * lines + 16
    cols = 10
    per_page = args.per_page if args.per_page > 0 else max(1, len(names))
    pages = [names[i:i + per_page] for i in range(0, len(names), per_page)] or [[]]
    for p, chunk in enumerate(pages, 1):
        rows = (len(chunk) + cols - 1) // cols
        W, H = cols * cell, max(1, rows) * (cell + label)
        out = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               'width="%d" height="%d">' % (W, H),
               '<defs><pattern id="ck" width="16" height="16" patternUnits="userSpaceOnUse">'
               '<rect width="16" height="16" fill="#e8e8e8"/><rect width="8" height="8" fill="#c8c8c8"/>'
               '<rect x="8" y="8" width="8" height="8" fill="#c8c8c8"/></pattern></defs>',
               '<rect width="100%" height="100%" fill="#ffffff"/>']
        for i, name in enumerate(chunk):
            x, y = (i % cols) * cell, (i // cols) * (cell + label)
            size = image_size(os.path.join(res, name)) or (1, 1)
            sc = min((cell - 8) / size[0], (cell - 8) / size[1], 1.0)
            w, h = size[0] * sc, size[1] * sc
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#ck)"/>' % (x + 2, y + 2, cell - 4, cell - 4))
            out.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" xlink:href="%s"/>'
                       % (x + (cell - w) / 2, y + (cell - h) / 2, w, h, data_uri(os.path.join(res, name))))
            parts = wrap_name(name, chars)
            for k, part in enumerate(parts):
                out.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="10" fill="#222">%s</text>'
                           % (x + 3, y + cell + 12 + 13 * k, html.escape(part)))
            out.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-size="10" fill="#777">%dx%d</text>'
                       % (x + 3, y + cell + 12 + 13 * len(parts), size[0], size[1]))
        out.append("</svg>")
        stem = args.name if len(pages) == 1 else "%s_%d" % (args.name, p)
        svg_path = os.path.join(args.out, stem + ".svg")
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write("\n".join(out))
        png_path = svg_path[:-4] + ".png"
        subprocess.run(["rsvg-convert", "--unlimited", "-o", png_path, svg_path], check=True)
        print(png_path)


if __name__ == "__main__":
    main()
