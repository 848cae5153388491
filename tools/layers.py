#!/usr/bin/env python3
"""Checks that every #include points down the layers of the tree.

    tools/layers.py [--root DIR]

Each source file under engine/, Classes/ and app/ belongs to one layer (the longest folder
prefix below that names it); its quoted includes may name files of its own layer or of the
layers it is allowed to see, nothing else. System includes (<...>) are not looked at. Prints
one line per include that breaks the rule and exits 1 if there is any; docs/architecture.md
explains the layers.
"""

import argparse
import os
import re
import sys

ENGINE = [
    "engine/core",
    "engine/render",
    "engine/ui",
    "engine/anim",
    "engine/audio",
    "engine/platform",
]
# The game's headers at the top of Classes/ that every folder of the game shares.
GAME_SHARED = ["Classes/shared"]
WIDGETS = ["Classes/Depends/util", "Classes/Depends/sprites", "Classes/Depends/extend"]
GAME_LOW = GAME_SHARED + WIDGETS + ["Classes/events", "Classes/bridge"]

# Layer -> the other layers its files may include.
ALLOWED = {
    "engine/core": [],
    "engine/render": ["engine/core"],
    "engine/ui": ["engine/core", "engine/render"],
    "engine/anim": ["engine/core", "engine/render"],
    "engine/audio": ["engine/core"],
    "engine/audio/sdl": ["engine/core", "engine/audio"],
    "engine/platform": ["engine/core", "engine/render", "engine/audio"],
    "engine/platform/sdl": ["engine/core", "engine/render", "engine/audio", "engine/platform"],
    "engine/platform/web": ["engine/core", "engine/render", "engine/audio", "engine/platform"],
    # The game sees the engine's modules, not its backends.
    "Classes/shared": ENGINE,
    "Classes/Depends/util": ENGINE,
    "Classes/Depends/sprites": ENGINE + GAME_SHARED + ["Classes/Depends/util"],
    "Classes/Depends/extend": ENGINE + GAME_SHARED + WIDGETS,
    "Classes/events": ENGINE + GAME_SHARED,
    "Classes/bridge": ENGINE + GAME_SHARED,
    "Classes/draw": ENGINE + GAME_LOW,
    "Classes/base": ENGINE + GAME_LOW,
    "Classes/model": ENGINE + GAME_LOW + ["Classes/base"],
    "Classes/views": ENGINE + GAME_LOW + ["Classes/base", "Classes/model"],
    "Classes/handler": ENGINE + GAME_LOW + ["Classes/base", "Classes/model", "Classes/views"],
    "Classes/layers": ENGINE
    + GAME_LOW
    + ["Classes/base", "Classes/model", "Classes/views", "Classes/handler", "Classes/draw"],
    "Classes/top": ENGINE
    + GAME_LOW
    + ["Classes/base", "Classes/model", "Classes/views", "Classes/handler", "Classes/layers"],
    "app": ["*"],
}

# Single files that do not sit with their folder's layer.
FILES = {
    "Classes/AppDelegate": "Classes/top",
    "Classes/LaunchDelegate": "Classes/top",
}
# The software renderer's own headers: the game draws through the Renderer interface only.
RENDERER_INSIDE = {
    "engine/render/CairoRenderer.h",
    "engine/render/Raster.h",
    "engine/render/ResampledPictures.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer a repository-relative path belongs to, or None outside the checked tree."""
    stem = os.path.splitext(path)[0]
    if stem in FILES:
        return FILES[stem]
    folder = os.path.dirname(path)
    if folder == "Classes":
        return "Classes/shared"
    best = None
    for layer in ALLOWED:
        if folder == layer or folder.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def may_include(source_layer, target_layer):
    allowed = ALLOWED[source_layer]
    return source_layer == target_layer or "*" in allowed or target_layer in allowed


def check(root):
    """Every include that breaks the layering, as (file, line number, include, reason)."""
    faults = []
    for top in ("engine", "Classes", "app"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                source = layer_of(path)
                if source is None:
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        target = layer_of(included)
                        if target is None:
                            continue
                        if source.startswith("Classes/") and included in RENDERER_INSIDE:
                            reason = "the game sees the renderer's interface only"
                        elif not may_include(source, target):
                            reason = f"{source} may not include {target}"
                        else:
                            continue
                        faults.append((path, number, included, reason))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    faults = check(args.root)
    for path, number, included, reason in faults:
        print(f"{path}:{number}: includes {included}: {reason}")
    if faults:
        print(f"layers: {len(faults)} include(s) break the layering", file=sys.stderr)
        return 1
    print("check: every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
