#!/usr/bin/env bash
# Regenerates the small sound fixtures of the audio tests (needs sox with ogg and mp3 support).
set -euo pipefail
cd "$(dirname "$0")/fixtures"
mkdir -p sfx bg
sox -n -r 8000 -c 1 -b 16 sfx/beep.wav synth 0.2 sine 880 vol 0.5
sox -n -r 8000 -c 1 sfx/beep.ogg synth 0.2 sine 660 vol 0.5
sox -n -r 8000 -c 1 -b 16 sfx/only.wav synth 0.1 sine 440 vol 0.5
sox -n -r 8000 -c 1 sfx/real.mp3 synth 0.2 sine 550 vol 0.5
sox -n -r 8000 -c 1 bg/tune.ogg synth 0.5 sine 330 vol 0.3
cp sfx/only.wav sfx/bad.wav
# Stand-ins that exist but do not decode: an "AAC" music name and two corrupt effects.
printf 'not an AAC stream, only a stand-in name\n' >bg/tune.m4a
printf 'RIFF\x10\x00\x00\x00WAVEjunkjunkjunk' >sfx/broken.wav
printf 'ID3 garbage that does not decode' >sfx/bad.mp3
