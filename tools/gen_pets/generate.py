#!/usr/bin/env python3
"""Regenerates every armature of the game (pets, their tool and doctor animations, the
thermometer) with their pictures, from assets/pets and assets/palette.json.

    python3 tools/gen_pets/generate.py

Writes under Resources/res-normal/ (ani/..., content/game/x_ray/...). The output is the
same byte for byte on every run: fixed ordering, no timestamps, one rsvg-convert.
The SVG sources of every picture are left in build/gen_pets/svg for review.
"""

import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))  # the shared svgkit

import armature  # noqa: E402
import pet_moves  # noqa: E402
import svgkit  # noqa: E402
import tool_moves  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources", "res-normal")
# The same pictures at twice the pixels, which the engine takes on big frames.
RES_2X = os.path.join(ROOT, "Resources", "res-normal-2x")
SVG_OUT = os.path.join(ROOT, "build", "gen_pets", "svg")


def emit(arm, json_rel, extra_pictures=()):
    """Writes one armature: its pictures beside the .ExportJson, then the JSON itself."""
    folder_rel = os.path.dirname(json_rel)
    folder = os.path.join(RES, folder_rel)
    folder_2x = os.path.join(RES_2X, folder_rel)
    for f in (folder, folder_2x):
        if os.path.isdir(f):
            shutil.rmtree(f)
        os.makedirs(f)
    names = {}
    seen = set()
    for b in arm.bones:
        for pic in b.displays:
            if pic is None or pic.name in seen:
                continue
            seen.add(pic.name)
            names[pic.name] = pic.name + ".png"
            svgkit.rasterise(pic, os.path.join(SVG_OUT, folder_rel, pic.name + ".svg"),
                          os.path.join(folder, pic.name + ".png"),
                          os.path.join(folder_2x, pic.name + ".png"))
    armature.write_json(armature.serialise(arm, names), os.path.join(RES, json_rel))
    for rel, pic in extra_pictures:
        svgkit.rasterise(pic, os.path.join(SVG_OUT, rel[:-4] + ".svg"), os.path.join(RES, rel),
                         os.path.join(RES_2X, rel))


def main():
    svgkit.load_palette(os.path.join(ROOT, "assets", "palette.json"))
    with open(os.path.join(ROOT, "assets", "pets", "pets.json"), encoding="utf-8") as f:
        pets = json.load(f)["pets"]
    for res in (RES, RES_2X):
        xray_dir = os.path.join(res, "content", "game", "x_ray")
        if os.path.isdir(xray_dir):
            shutil.rmtree(xray_dir)
    for p in pets:
        arm, bad = pet_moves.build(p)
        emit(arm, p["file"], [(p["bad_bone"], bad)])
        emit(tool_moves.build_tools(p), p["tools_file"])
    emit(tool_moves.build_thermometer(), "ani/TMX0815_thermometer/TMX0815_thermometer.ExportJson")
    print("armatures written under", os.path.relpath(RES, ROOT))


if __name__ == "__main__":
    main()
