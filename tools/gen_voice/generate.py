#!/usr/bin/env python3
"""Writes the game's texts and spoken clips from assets/text/texts.json.

For each language: <out>/res-normal[-LL]/config/texts.json (English in res-normal, the fallback
of every language), and, for a language with a voice, one clip per spoken sentence in
<out>/res-normal[-LL]/voice/, with the sentence-to-clip table in texts.json. English keys
every text, so the game looks a text up by the English words its code writes.

Clips are small: mono, 16 kHz, low-bit-rate Vorbis with a stream serial made from the clip's
name. The synthesisers are deterministic, so the same input gives the same bytes.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOX = ["sox", "-D", "-R", "-V1"]
VORBIS_QUALITY = "-1"
RATE = "16000"


def folder_of(code):
    return "res-normal" if code == "en" else "res-normal-" + code


def spoken_sentences(table, code):
    """(clip id, text as shown) for every sentence of `code` that is spoken."""
    out = []
    for row in table["texts"]:
        speak = row.get("speak")
        text = row.get(code)
        if not speak or text is None:
            continue
        if speak == "pets":
            for i, pet in enumerate(table["pets"]):
                out.append((f"{row['id']}_{i}", text.replace("%s", pet)))
        else:
            out.append((row["id"], text))
    return out


def synthesise(voice, text, wav, tmp):
    """Speaks `text` into a WAV file with the language's synthesiser."""
    engine = voice["engine"]
    if engine == "festival":
        txt = os.path.join(tmp, "sentence.txt")
        # Festival's non-English voices read Latin-1 text.
        with open(txt, "w", encoding=voice.get("encoding", "utf-8")) as f:
            f.write(text.strip() + "\n")
        subprocess.run(["text2wave", "-eval", f"(voice_{voice['name']})", txt, "-o", wav],
                       check=True, stdout=subprocess.DEVNULL)
    elif engine == "espeak-ng":
        subprocess.run(["espeak-ng", "-v", voice["name"], "-s", str(voice.get("speed", 150)),
                        "-w", wav, text.strip()], check=True)
    else:
        raise SystemExit(f"gen_voice: unknown voice engine {engine!r}")


def make_clip(voice, text, out_path, clip_id, tmp):
    raw = os.path.join(tmp, "raw.wav")
    wav = os.path.join(tmp, "clip.wav")
    synthesise(voice, text, raw, tmp)
    # A short lead-in so the first syllable is not clipped by the mixer's start-up.
    subprocess.run(SOX + [raw, "-c", "1", "-r", RATE, "-b", "16", wav,
                          "pad", "0.1", "0.15", "gain", "-n", "-1"], check=True)
    serial = str(zlib.crc32(clip_id.encode("utf-8")) & 0x7FFFFFFF)
    subprocess.run(["oggenc", "-Q", "-q", VORBIS_QUALITY, "-s", serial, "--discard-comments",
                    "-o", out_path, wav], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(ROOT, "Resources"))
    args = parser.parse_args()
    with open(os.path.join(ROOT, "assets", "text", "texts.json"), encoding="utf-8") as f:
        table = json.load(f)

    with tempfile.TemporaryDirectory() as tmp:
        for code, setup in table["languages"].items():
            folder = os.path.join(args.out, folder_of(code))
            texts = {}
            for row in table["texts"]:
                if code in row:
                    texts[row["en"]] = row[code]
            for pet in table["pets"]:
                texts.setdefault(pet, pet)
            clips = {}
            voice = setup.get("voice")
            voice_dir = os.path.join(folder, "voice")
            if os.path.isdir(voice_dir):
                shutil.rmtree(voice_dir)
            if voice:
                os.makedirs(voice_dir, exist_ok=True)
                for clip_id, shown in spoken_sentences(table, code):
                    name = f"voice/{clip_id}.ogg"
                    make_clip(voice, shown, os.path.join(folder, name), clip_id, tmp)
                    clips[shown] = name
            os.makedirs(os.path.join(folder, "config"), exist_ok=True)
            with open(os.path.join(folder, "config", "texts.json"), "w", encoding="utf-8") as f:
                json.dump({"format": 1, "language": code, "texts": texts, "clips": clips}, f,
                          ensure_ascii=False, indent=1, sort_keys=True)
                f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
