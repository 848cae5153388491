#!/usr/bin/env python3
"""Writes the game's texts and spoken clips from assets/text/texts.json.

For each language: <out>/res-normal[-LL]/config/texts.json (English in res-normal, the fallback
of every language), and, for a language with a voice, one clip per spoken sentence in
<out>/res-normal[-LL]/voice/, with the sentence-to-clip table in texts.json. English keys
every text, so the game looks a text up by the English words its code writes.

Clips are small: mono, 16 kHz, low-bit-rate Vorbis with a stream serial made from the clip's
name. The synthesisers are deterministic, so the same input gives the same bytes.

Every clip must be heard over the music: its speech (the quiet gaps between words left out) is
compressed and raised until its RMS level is at least that of the loudest music track at the
game's music volume. The generator measures each clip as shipped and fails when one is quieter,
so it needs the music of tools/gen_sound in <out>/audio/bg/ first (tools/generate.sh runs that
before this).
"""

import argparse
import array
import glob
import json
import math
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
# The music's volume when the sound is on (KDGameControllerBase::setSoundState).
MUSIC_VOLUME = 0.8
# Speech is measured in windows of 20 ms; quieter windows than this are the gaps between words.
WINDOW_SECONDS = 0.02
GATE_DB = -40.0
# Clips are made this much louder than the rule asks, so the encoder's rounding never takes
# one below it.
MARGIN_DB = 1.0
# Gentle speech compression: the loud syllables come down so the whole sentence can go up.
COMPAND = ["compand", "0.002,0.06", "6:-70,-70,-40,-22,-20,-12,0,-6", "0", "-90", "0.002"]


def decoded(path, rate):
    """The file's samples as 16-bit mono at `rate`."""
    raw = subprocess.run(SOX + [path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                                "-r", str(rate), "-L", "-"], check=True,
                         stdout=subprocess.PIPE).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def speech_rms_db(samples, rate):
    """RMS level in dB of full scale over the 20 ms windows louder than the gate."""
    n = int(rate * WINDOW_SECONDS)
    total = 0.0
    count = 0
    full = 32768.0 * 32768.0
    for i in range(0, len(samples) - n + 1, n):
        window = samples[i:i + n]
        mean = sum(x * x for x in window) / n / full
        if mean > 0.0 and 10.0 * math.log10(mean) > GATE_DB:
            total += mean
            count += 1
    return 10.0 * math.log10(total / count) if count else -200.0


def music_reference_db(out):
    """The loudest music track's level at the game's music volume, in dB of full scale."""
    tracks = sorted(glob.glob(os.path.join(out, "audio", "bg", "*.ogg")))
    if not tracks:
        raise SystemExit("gen_voice: no music in audio/bg/ to measure the voice against; "
                         "run tools/gen_sound/generate.py first")
    loudest = max(speech_rms_db(decoded(t, 32000), 32000) for t in tracks)
    return loudest + 20.0 * math.log10(MUSIC_VOLUME)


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


def make_clip(voice, text, out_path, clip_id, tmp, reference_db):
    raw = os.path.join(tmp, "raw.wav")
    pressed = os.path.join(tmp, "pressed.wav")
    wav = os.path.join(tmp, "clip.wav")
    synthesise(voice, text, raw, tmp)
    # A short lead-in so the first syllable is not clipped by the mixer's start-up.
    subprocess.run(SOX + [raw, "-c", "1", "-r", RATE, "-b", "16", pressed,
                          "pad", "0.1", "0.15"] + COMPAND + ["gain", "-n", "-1"], check=True)
    # Whatever the compression left to do, a limited gain does, to just above the music.
    short = reference_db + MARGIN_DB - speech_rms_db(decoded(pressed, int(RATE)), int(RATE))
    subprocess.run(SOX + [pressed, wav, "gain", "-l", f"{max(0.0, short):.2f}"], check=True)
    serial = str(zlib.crc32(clip_id.encode("utf-8")) & 0x7FFFFFFF)
    subprocess.run(["oggenc", "-Q", "-q", VORBIS_QUALITY, "-s", serial, "--discard-comments",
                    "-o", out_path, wav], check=True)


def check_loudness(path, reference_db):
    """Fails unless the clip, as shipped, speaks at least as loud as the music."""
    level = speech_rms_db(decoded(path, int(RATE)), int(RATE))
    if level < reference_db:
        raise SystemExit(f"gen_voice: {path} speaks at {level:.2f} dB RMS, below the music's "
                         f"{reference_db:.2f} dB")
    return level


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(ROOT, "Resources"))
    args = parser.parse_args()
    with open(os.path.join(ROOT, "assets", "text", "texts.json"), encoding="utf-8") as f:
        table = json.load(f)

    reference_db = music_reference_db(args.out)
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
                    make_clip(voice, shown, os.path.join(folder, name), clip_id, tmp,
                              reference_db)
                    check_loudness(os.path.join(folder, name), reference_db)
                    clips[shown] = name
            os.makedirs(os.path.join(folder, "config"), exist_ok=True)
            with open(os.path.join(folder, "config", "texts.json"), "w", encoding="utf-8") as f:
                json.dump({"format": 1, "language": code, "texts": texts, "clips": clips}, f,
                          ensure_ascii=False, indent=1, sort_keys=True)
                f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
