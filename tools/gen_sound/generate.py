#!/usr/bin/env python3
"""Synthesises every sound of sounds.txt into <out>/audio/ (default: the repository's Resources).

Effects become MP3 (sox + LAME, constant bit rate, no dither); music "x.m4a" becomes "x.ogg"
beside the asked-for name (Vorbis with a fixed stream serial). Same input, same bytes.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import effects  # noqa: E402
import music  # noqa: E402
from synth import normalise, write_wav  # noqa: E402

SOX = ["sox", "-D", "-R", "-V1"]
MP3_KBPS = "96"
VORBIS_QUALITY = "3"


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, recipe, what = (part.strip() for part in line.split("|", 2))
            entries.append((name, recipe, what))
    return entries


def shipped_name(name):
    """The file we write for a name the game asks for: music "x.m4a" is shipped as "x.ogg"."""
    base, ext = os.path.splitext(name)
    return base + ".ogg" if ext == ".m4a" else name


def make_effect(recipe, out_path, tmp):
    samples, post = effects.render(recipe)
    wav = os.path.join(tmp, "effect.wav")
    write_wav(wav, samples, effects.SR)
    cmd = SOX + [wav, "-C", MP3_KBPS, out_path] + post
    if post:
        cmd += ["gain", "-n", "-2"]
    subprocess.run(cmd, check=True)


def make_music(score_name, out_path, tmp):
    score = music.Score(os.path.join(ROOT, "assets", "sound", "music", score_name + ".txt"))
    loop = normalise(music.render(score), 0.5)
    loop_len = len(loop)
    dry = loop + loop
    dry_wav = os.path.join(tmp, "dry.wav")
    wet_wav = os.path.join(tmp, "wet.wav")
    write_wav(dry_wav, dry, music.SR)
    # Keep the second copy: its start already carries the first copy's ringing tail.
    subprocess.run(
        SOX + [dry_wav, wet_wav, "reverb", "40", "50", "80",
               "trim", f"{loop_len}s", f"{loop_len}s", "gain", "-n", "-3"],
        check=True,
    )
    serial = str(zlib.crc32(score_name.encode("utf-8")) & 0x7FFFFFFF)
    subprocess.run(
        ["oggenc", "-Q", "-q", VORBIS_QUALITY, "-s", serial, "--discard-comments",
         "-o", out_path, wet_wav],
        check=True,
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(ROOT, "Resources"),
                        help="resource root to write into (audio/ is created inside)")
    parser.add_argument("--only", nargs="*", help="make only these names (for trying a sound)")
    args = parser.parse_args()
    entries = read_list(os.path.join(HERE, "sounds.txt"))
    os.makedirs(os.path.join(args.out, "audio"), exist_ok=True)
    shutil.copyfile(os.path.join(HERE, "audio-README.md"),
                    os.path.join(args.out, "audio", "README.md"))
    with tempfile.TemporaryDirectory() as tmp:
        for name, recipe, _ in entries:
            if args.only and name not in args.only:
                continue
            out_path = os.path.join(args.out, "audio", shipped_name(name))
            os.makedirs(os.path.dirname(out_path), exist_ok=True)
            if recipe.startswith("music:"):
                make_music(recipe.split(":", 1)[1], out_path, tmp)
            else:
                make_effect(recipe, out_path, tmp)


if __name__ == "__main__":
    main()
