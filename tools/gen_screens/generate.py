#!/usr/bin/env python3
"""Regenerates every screen picture and UI layout of the game.

1. Each art module draws its pictures as SVG; the SVG sources are written to
   assets/screens/svg/<resource name>.svg (committed, the art's source of truth).
2. rsvg-convert rasterises them into Resources/res-normal/<resource name>; names that
   end in .jpg go through PNG -> PPM -> cjpeg (opaque backgrounds only).
3. The layouts are written from data (layouts.py) into Resources/res-normal/config/.
4. manifest.txt lists every file made here, relative to res-normal.
5. The pictures of the front screens (DOUBLE_RESOLUTION) are also rasterised at twice their
   size into Resources/res-normal-2x/, from the same SVG; the engine takes those on frames
   where a design unit covers more than 1.5 pixels.

Deterministic: same sources, same tools, same bytes. Usage:
    python3 tools/gen_screens/generate.py [--only SUBSTRING] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The shared svgkit.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import svgkit  # noqa: E402

ROOT = svgkit.ROOT
RES = os.path.join(ROOT, "Resources", "res-normal")
SVG_DIR = os.path.join(ROOT, "assets", "screens", "svg")
MANIFEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "manifest.txt")
RES_2X = os.path.join(ROOT, "Resources", "res-normal-2x")
JPEG_QUALITY = "88"
# Names (prefixes) of the pictures that also come in double resolution: every screen's
# backgrounds, buttons, tools, outfits and stickers, which a big screen shows large, and the
# pens' brushes and magic-pen pictures, which the drawing canvas stamps at the screen's density.
DOUBLE_RESOLUTION = (
    "content/bg/",
    "content/select/",
    "content/gallery/",
    "content/game/",
    "content/necklet/",
    "content/share/",
    "config/studio_ui/",
    "decoration/",
    "clothes",
    "pen/",
    "write/magic_pen/",
)


def collect():
    import art_bg
    import art_dress
    import art_game
    import art_pen
    import art_ui

    pics = []
    for mod in (art_bg, art_game, art_dress, art_pen, art_ui):
        pics.extend(mod.pictures())
    seen = set()
    for name, w, h, _ in pics:
        if name in seen:
            raise SystemExit("picture drawn twice: " + name)
        seen.add(name)
    return pics


def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        with open(path, "rb") as fh:
            if fh.read() == data:
                return False
    except FileNotFoundError:
        pass
    with open(path, "wb") as fh:
        fh.write(data)
    return True


def png_to_ppm(png_bytes, bg=(255, 255, 255)):
    """Decodes an 8-bit RGBA/RGB PNG (as rsvg-convert writes them) into binary PPM."""
    pos = 8
    width = height = 0
    ctype = 0
    idat = bytearray()
    while pos < len(png_bytes):
        (length,) = struct.unpack(">I", png_bytes[pos:pos + 4])
        kind = png_bytes[pos + 4:pos + 8]
        body = png_bytes[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(bytes(idat))
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    prev = bytearray(stride)
    out = bytearray()
    i = 0
    for _ in range(height):
        ft = raw[i]
        row = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if ft == 1:
            for x in range(bpp, stride):
                row[x] = (row[x] + row[x - bpp]) & 255
        elif ft == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif ft == 3:
            for x in range(stride):
                left = row[x - bpp] if x >= bpp else 0
                row[x] = (row[x] + ((left + prev[x]) >> 1)) & 255
        elif ft == 4:
            for x in range(stride):
                a = row[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                row[x] = (row[x] + pr) & 255
        prev = row
        if bpp == 3:
            out += row
        else:
            for x in range(0, stride, 4):
                al = row[x + 3]
                for k in range(3):
                    out.append((row[x + k] * al + bg[k] * (255 - al) + 127) // 255)
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(out)


def rasterise(job):
    name, w, h, svg_path, root = job
    dest = os.path.join(root, name)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    png = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", svg_path],
                         check=True, stdout=subprocess.PIPE).stdout
    if name.endswith(".jpg"):
        ppm = png_to_ppm(png)
        with tempfile.NamedTemporaryFile(suffix=".ppm") as tmp:
            tmp.write(ppm)
            tmp.flush()
            data = subprocess.run(["cjpeg", "-quality", JPEG_QUALITY, "-optimize", tmp.name],
                                  check=True, stdout=subprocess.PIPE).stdout
    else:
        data = png
    write_if_changed(dest, data)
    return name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", default="", help="only rasterise names containing this text")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    pics = collect()
    jobs = []
    for name, w, h, svg in pics:
        svg_path = os.path.join(SVG_DIR, name + ".svg")
        write_if_changed(svg_path, svg)
        if args.only in name:
            jobs.append((name, w, h, svg_path, RES))
            if name.startswith(DOUBLE_RESOLUTION):
                jobs.append((name, w * 2, h * 2, svg_path, RES_2X))

    import layouts
    layout_files = layouts.write_all(RES, write_if_changed)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as ex:
        for done in ex.map(rasterise, jobs):
            pass

    names = sorted([p[0] for p in pics] + layout_files)
    write_if_changed(MANIFEST, "\n".join(names) + "\n")
    print("%d pictures (%d rasterised), %d layouts" % (len(pics), len(jobs), len(layout_files)))


if __name__ == "__main__":
    main()
