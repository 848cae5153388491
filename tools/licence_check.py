#!/usr/bin/env python3
"""Checks that REUSE.toml gives every file of the repository its licence.

Fails (status 1, one line per fault) on a file no annotation names, a licence without its text
in LICENSES/, a text in LICENSES/ nothing uses, and a picture, sound or font under the code's
licence (MIT), which is what a new asset put in the wrong folder would get.

    licence_check.py [ROOT]    ROOT: a git checkout (default: this one)
"""

import os
import re
import subprocess
import sys
import tomllib

MEDIA = re.compile(r"\.(png|jpe?g|svg|ogg|wav|mp3|m4a|ttf|otf)$", re.IGNORECASE)
CODE_LICENCE = "MIT"


def glob_regex(pattern):
    """REUSE's globs: '*' stays within a folder, '**' crosses folders."""
    out = ""
    i = 0
    while i < len(pattern):
        if pattern.startswith("**/", i):
            out += "(?:.*/)?"
            i += 3
        elif pattern.startswith("**", i):
            out += ".*"
            i += 2
        elif pattern[i] == "*":
            out += "[^/]*"
            i += 1
        else:
            out += re.escape(pattern[i])
            i += 1
    return re.compile(out + r"\Z")


def tracked_files(root):
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True).stdout
    return sorted(f for f in listing.decode().split("\0") if f and os.path.lexists(os.path.join(root, f)))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    faults = []
    with open(os.path.join(root, "REUSE.toml"), "rb") as f:
        config = tomllib.load(f)
    annotations = []
    for a in config.get("annotations", []):
        paths = a["path"] if isinstance(a["path"], list) else [a["path"]]
        annotations.append(([glob_regex(p) for p in paths], a["SPDX-License-Identifier"]))
    texts = {name[:-4] for name in os.listdir(os.path.join(root, "LICENSES"))
             if name.endswith(".txt")}
    used = set()
    for path in tracked_files(root):
        if path.startswith("LICENSES/"):
            continue
        licence = None
        for patterns, identifier in annotations:
            if any(p.match(path) for p in patterns):
                licence = identifier
        if licence is None:
            faults.append(f"{path}: no licence in REUSE.toml")
            continue
        for identifier in re.findall(r"[A-Za-z0-9.+-]+", licence):
            if identifier in ("AND", "OR", "WITH"):
                continue
            used.add(identifier)
            if identifier not in texts:
                faults.append(f"{path}: {identifier} has no text in LICENSES/")
        if licence == CODE_LICENCE and MEDIA.search(path):
            faults.append(f"{path}: a picture, sound or font under the code's licence")
    for unused in sorted(texts - used):
        faults.append(f"LICENSES/{unused}.txt: no file uses it")
    for fault in faults:
        print(f"licence check: {fault}")
    if faults:
        return 1
    print("licence check: every file has its licence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
