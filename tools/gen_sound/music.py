"""Background tunes from the little scores in assets/sound/music/.

A score gives the tempo, the meter, one chord or more per bar and the melody; the style picks the
accompaniment. Notes that ring over the end of the loop are folded back onto its start, and the reverb runs over
two copies of which the second is kept, so the loop has no seam.
"""

import math

from synth import Noise, TAU, bandpass, midi_freq, note_freq

SR = 32000
TABLE_SIZE = 4096

CHORD_SHAPES = {
    "": (0, 4, 7),
    "m": (0, 3, 7),
    "7": (0, 4, 7, 10),
    "maj7": (0, 4, 7, 11),
    "m7": (0, 3, 7, 10),
    "sus4": (0, 5, 7),
}
ROOTS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class Score:
    def __init__(self, path):
        self.tempo = 100.0
        self.meter = 4
        self.style = "walk"
        self.seed = 1
        chord_bars, melody_bars = [], []
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):  # "#" also spells sharps: whole lines only
                    continue
                key, _, rest = line.partition(" ")
                if key == "tempo":
                    self.tempo = float(rest)
                elif key == "meter":
                    self.meter = int(rest)
                elif key == "style":
                    self.style = rest.strip()
                elif key == "seed":
                    self.seed = int(rest)
                elif key == "chords":
                    chord_bars += [b.split() for b in rest.split("|") if b.strip()]
                elif key == "melody":
                    melody_bars += [b.split() for b in rest.split("|") if b.strip()]
                else:
                    raise ValueError(f"{path}: unknown line {line!r}")
        if len(chord_bars) != len(melody_bars):
            raise ValueError(f"{path}: {len(chord_bars)} chord bars, {len(melody_bars)} melody bars")
        self.bars = len(chord_bars)
        self.beat = 60.0 / self.tempo
        self.chords = []  # (start beat, length in beats, root midi, intervals)
        for i, bar in enumerate(chord_bars):
            share = self.meter / len(bar)
            for k, name in enumerate(bar):
                self.chords.append((i * self.meter + k * share, share) + parse_chord(name))
        self.melody = []  # (start beat, length in beats, frequency)
        for i, bar in enumerate(melody_bars):
            t = 0.0
            for tok in bar:
                name, _, beats = tok.partition(":")
                beats = float(beats)
                if name != "r":
                    self.melody.append((i * self.meter + t, beats, note_freq(name)))
                t += beats
            if abs(t - self.meter) > 1e-9:
                raise ValueError(f"{path}: bar {i + 1} lasts {t} beats, not {self.meter}")

    @property
    def beats(self):
        return self.bars * self.meter

    @property
    def seconds(self):
        return self.beats * self.beat


def parse_chord(name):
    root = ROOTS[name[0]]
    rest = name[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return (48 + root, CHORD_SHAPES[rest])  # root in octave 3


class Instrument:
    """A wavetable of harmonics with a percussive or held envelope and optional vibrato."""

    def __init__(self, partials, attack, tau=None, release=0.08, vibrato=0.0, extra=()):
        self.table = [0.0] * TABLE_SIZE
        for ratio, amp in partials:
            for i in range(TABLE_SIZE):
                self.table[i] += amp * math.sin(TAU * ratio * i / TABLE_SIZE)
        peak = max(abs(x) for x in self.table)
        self.table = [x / peak for x in self.table]
        self.attack = attack
        self.tau = tau  # None: held for the note's length, then released
        self.release = release
        self.vibrato = vibrato
        self.extra = extra  # inharmonic (ratio, amplitude, decay tau) partials: mallet colour
        self.cache = {}

    def render(self, freq, seconds):
        key = (round(freq, 6), round(seconds, 6))
        if key not in self.cache:
            self.cache[key] = self._render(freq, seconds)
        return self.cache[key]

    def _render(self, freq, seconds):
        if self.tau is not None:
            length = seconds + self.tau * 5.0
        else:
            length = seconds + self.release
        n = int(length * SR)
        a = max(1, int(self.attack * SR))
        held = min(n, max(a, int(seconds * SR)))
        rel = max(1, int(self.release * SR))
        tail = max(1, int(0.02 * SR))
        # The envelope first, piece by piece; a decay is a running product, not an exp a sample.
        env = [i / a for i in range(min(a, n))]
        if self.tau is not None:
            k = math.exp(-1.0 / (self.tau * SR))
            v = 1.0
            for _ in range(n - len(env)):
                env.append(v)
                v *= k
        else:
            env += [1.0] * (held - len(env))
            env += [max(0.0, 1.0 - (i - held) / rel) for i in range(held, n)]
        for i in range(max(0, n - tail), n):
            env[i] *= (n - i) / tail
        table = self.table
        mask = TABLE_SIZE - 1
        step = freq * TABLE_SIZE / SR
        if self.vibrato:
            start = int(0.15 * SR)
            w = TAU * 5.0 / SR
            depth = self.vibrato
            phases = []
            ph = 0.0
            for i in range(n):
                ph += step * (1.0 + depth * math.sin(w * i)) if i > start else step
                phases.append(int(ph) & mask)
            out = [table[p] * e for p, e in zip(phases, env)]
        else:
            out = [table[int(i * step) & mask] * e for i, e in enumerate(env)]
        for ratio, amp, tau in self.extra:
            m = min(n, int(tau * 6.0 * SR))
            w = TAU * freq * ratio / SR
            k = math.exp(-1.0 / (tau * SR))
            v = amp
            for i in range(m):
                out[i] += v * math.sin(w * i)
                v *= k
        return out


MARIMBA = Instrument(((1.0, 1.0), (2.0, 0.08)), 0.003, tau=0.28, extra=((3.93, 0.15, 0.04),))
FLUTE = Instrument(((1.0, 1.0), (2.0, 0.22), (3.0, 0.08)), 0.07, release=0.18, vibrato=0.004)
CELESTA = Instrument(((1.0, 1.0), (2.0, 0.3), (4.0, 0.06)), 0.002, tau=0.45,
                     extra=((5.4, 0.06, 0.05),))
MUSIC_BOX = Instrument(((1.0, 1.0), (3.0, 0.1)), 0.002, tau=0.35, extra=((5.98, 0.05, 0.04),))
PAD = Instrument(((1.0, 1.0), (3.0, 0.11), (5.0, 0.04)), 0.35, release=0.6)
HARP = Instrument(((1.0, 1.0), (2.0, 0.35), (3.0, 0.12)), 0.004, tau=0.5)
BASS = Instrument(((1.0, 1.0), (2.0, 0.35), (3.0, 0.1)), 0.006, tau=0.45)
SOFT_BASS = Instrument(((1.0, 1.0), (2.0, 0.2)), 0.05, release=0.3)


def add(buf, samples, start_s, gain):
    """Mixes samples in at start_s; what rings past the end of the loop wraps to its start."""
    n = len(buf)
    start = int(round(start_s * SR)) % n
    pos = 0
    while pos < len(samples):
        end = min(n, start + len(samples) - pos)
        chunk = samples[pos : pos + end - start]
        buf[start:end] = [a + b * gain for a, b in zip(buf[start:end], chunk)]
        pos += end - start
        start = 0


def render(score):
    """One loop of the dry tune; notes ringing over its end are heard again at its start."""
    buf = [0.0] * int(round(score.seconds * SR))
    STYLES[score.style](score, buf, 0.0, score.beat)
    return buf


def chord_notes(root, shape, low=55, high=72):
    """The chord's tones spread over one comfortable octave for an accompaniment."""
    notes = []
    for iv in shape:
        m = root + iv
        while m < low:
            m += 12
        while m >= high:
            m -= 12
        notes.append(m)
    return sorted(notes)


def style_walk(score, buf, offset, beat):
    for start, length, f in score.melody:
        add(buf, MARIMBA.render(f, length * beat), offset + start * beat, 0.42)
    noise = Noise(score.seed)
    for start, length, root, shape in score.chords:
        steps = int(round(length))
        bass_line = [0, 7, 12, 7]
        for k in range(steps):
            m = root - 12 + bass_line[(int(start) + k) % 4]
            add(buf, BASS.render(midi_freq(m), 0.9 * beat), offset + (start + k) * beat, 0.32)
            # Off-beat chord stabs and a soft shaker: the "step by step" bounce.
            for m2 in chord_notes(root, shape):
                add(buf, MUSIC_BOX.render(midi_freq(m2), 0.2 * beat),
                    offset + (start + k + 0.5) * beat, 0.07)
            n = int(0.05 * SR)
            raw = [noise.white() for _ in range(n)]
            shake = bandpass(raw, SR, 6500.0, 1.0)
            env = [math.exp(-i / (0.012 * SR)) for i in range(n)]
            add(buf, [s * e for s, e in zip(shake, env)], offset + (start + k + 0.5) * beat, 0.12)


def style_valley(score, buf, offset, beat):
    for start, length, f in score.melody:
        add(buf, FLUTE.render(f, length * beat * 0.95), offset + start * beat, 0.38)
    for start, length, root, shape in score.chords:
        for m in chord_notes(root, shape, 53, 69):
            add(buf, PAD.render(midi_freq(m), length * beat), offset + start * beat, 0.07)
        add(buf, SOFT_BASS.render(midi_freq(root - 12), length * beat * 0.9),
            offset + start * beat, 0.3)
        # A harp rolling up the chord on each beat after the first.
        tones = chord_notes(root, shape, 60, 76)
        for k in range(1, int(round(length))):
            m = tones[(k - 1) % len(tones)]
            add(buf, HARP.render(midi_freq(m), 0.5 * beat), offset + (start + k) * beat, 0.09)


def style_drops(score, buf, offset, beat):
    for start, length, f in score.melody:
        add(buf, CELESTA.render(f, length * beat), offset + start * beat, 0.4)
    noise = Noise(score.seed)
    for start, length, root, shape in score.chords:
        for m in chord_notes(root, shape, 55, 71):
            add(buf, PAD.render(midi_freq(m), length * beat), offset + start * beat, 0.05)
        add(buf, SOFT_BASS.render(midi_freq(root - 12), length * beat * 0.9),
            offset + start * beat, 0.28)
        tones = chord_notes(root, shape, 67, 84)
        pattern = tones + [tones[0] + 12] + tones[::-1][1:-1] if len(tones) > 2 else tones
        for k in range(int(round(length * 2))):
            m = pattern[k % len(pattern)]
            add(buf, MUSIC_BOX.render(midi_freq(m), 0.4 * beat),
                offset + (start + 0.5 * k) * beat, 0.11)
        # Now and then a raindrop: a tiny quick upward blip, high and quiet.
        for k in range(int(round(length))):
            if noise.uniform() < 0.45:
                f0 = 1400.0 + 900.0 * noise.uniform()
                when = offset + (start + k + noise.uniform()) * beat
                n = int(0.06 * SR)
                drop = [math.sin(TAU * f0 * (1.0 + 0.8 * i / n) * i / SR) * math.exp(-i / (0.015 * SR))
                        for i in range(n)]
                add(buf, drop, when, 0.05)


STYLES = {"walk": style_walk, "valley": style_valley, "drops": style_drops}
