"""The game's sound effects, each a small recipe over synth.py.

Every recipe returns (samples, sox_effects): float samples at SR and an optional list of sox
effect arguments applied before encoding (a touch of room reverb for the chimes). Everything is
soft and short: the players are small children.
"""

import math

from synth import (
    Noise,
    bandpass,
    envelope_adsr,
    envelope_perc,
    fade_edges,
    lowpass,
    mix_into,
    multiply,
    normalise,
    note_freq,
    silence,
    sweep,
    tone,
)

SR = 44100

BELL = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.08), (4.2, 0.05))
MARIMBA = ((1.0, 1.0), (3.93, 0.12), (10.0, 0.02))
GLASS = ((1.0, 1.0), (2.76, 0.35), (5.4, 0.12), (8.93, 0.05))


def n_of(seconds):
    return int(round(seconds * SR))


def note(freq, seconds, partials=BELL, tau=0.25, attack=0.004, freq_fn=None):
    n = n_of(seconds)
    body = tone(freq_fn or (lambda t: freq), n, SR, partials)
    return multiply(body, envelope_perc(n, SR, attack, tau))


def seq(parts, total=None):
    """parts: list of (start seconds, samples, gain)."""
    out = silence(total or 0.0, SR)
    for start, samples, gain in parts:
        mix_into(out, samples, n_of(start), gain)
    return out


def finish(buf, peak=0.85, sox=None):
    return fade_edges(normalise(buf, peak), SR), sox or []


# ---- buttons -------------------------------------------------------------------------------


def tap(_):
    # A round "boop": a quick upward glide with a soft overtone, gone in a tenth of a second.
    n = n_of(0.11)
    body = tone(sweep(520.0, 880.0, 0.05, 0.6), n, SR, ((1.0, 1.0), (2.0, 0.15)))
    return finish(multiply(body, envelope_perc(n, SR, 0.003, 0.03)), 0.7)


def step_up(_):
    a = note(note_freq("E5"), 0.16, MARIMBA, 0.06)
    b = note(note_freq("A5"), 0.26, MARIMBA, 0.09)
    return finish(seq([(0.0, a, 0.8), (0.09, b, 1.0)]), 0.75)


def step_down(_):
    a = note(note_freq("A5"), 0.16, MARIMBA, 0.06)
    b = note(note_freq("E5"), 0.26, MARIMBA, 0.09)
    return finish(seq([(0.0, a, 0.9), (0.09, b, 0.8)]), 0.7)


def play(_):
    parts = []
    for i, name in enumerate(["C5", "E5", "G5", "C6"]):
        parts.append((i * 0.075, note(note_freq(name), 0.45, MARIMBA, 0.14), 0.8 + 0.05 * i))
    # A little twinkle on top once the arpeggio has landed.
    for i, name in enumerate(["G6", "C7", "E7"]):
        parts.append((0.3 + i * 0.05, note(note_freq(name), 0.3, GLASS, 0.08), 0.18))
    return finish(seq(parts), 0.8, ["pad", "0", "0.3", "reverb", "20", "50", "40"])


def pop_close(_):
    # Bubble pop: a fast downward glide.
    n = n_of(0.12)
    body = tone(sweep(1100.0, 380.0, 0.07, 0.5), n, SR, ((1.0, 1.0), (2.0, 0.1)))
    return finish(multiply(body, envelope_perc(n, SR, 0.002, 0.035)), 0.7)


def shutter(_):
    noise = Noise(11)

    def click(seconds, center, tau):
        n = n_of(seconds)
        raw = [noise.white() for _ in range(n)]
        return multiply(bandpass(raw, SR, center, 1.2), envelope_perc(n, SR, 0.001, tau))

    # The tiny motor between the two clicks is a soft low buzz.
    n = n_of(0.09)
    motor = multiply(
        tone(lambda t: 140.0 + 40.0 * t / 0.09, n, SR, ((1.0, 1.0), (2.0, 0.5), (3.0, 0.3))),
        envelope_adsr(n, SR, 0.01, 0.03, 0.6, 0.03),
    )
    out = seq(
        [
            (0.0, click(0.05, 3500.0, 0.008), 1.0),
            (0.03, motor, 0.08),
            (0.13, click(0.07, 2400.0, 0.014), 0.9),
        ]
    )
    return finish(out, 0.75)


def stars(_):
    # Healed! Twinkling chimes from the major pentatonic scale falling like stars, and small
    # hands clapping underneath.
    rng = Noise(2024)
    scale = ["C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7", "G7"]
    parts = []
    t = 0.0
    i = 0
    while t < 1.9:
        name = scale[(len(scale) - 1 - i) % len(scale)] if i < 9 else rng.choice(scale)
        gain = 0.5 * (1.0 - t / 2.4)
        parts.append((t, note(note_freq(name), 0.6, GLASS, 0.18), gain))
        t += 0.07 + 0.06 * rng.uniform()
        i += 1
    # A warm major chord under the twinkles.
    for name in ["C5", "E5", "G5"]:
        n = n_of(1.8)
        pad = multiply(
            tone(lambda _t, f=note_freq(name): f, n, SR, BELL),
            envelope_adsr(n, SR, 0.08, 0.5, 0.4, 0.9),
        )
        parts.append((0.0, pad, 0.12))
    # Clapping: many short bursts of band-passed noise, a crowd of small hands.
    clap_noise = Noise(77)
    t = 0.05
    while t < 1.7:
        n = n_of(0.03)
        raw = [clap_noise.white() for _ in range(n)]
        burst = multiply(bandpass(raw, SR, 1200.0 + 900.0 * clap_noise.uniform(), 1.5),
                         envelope_perc(n, SR, 0.001, 0.007))
        parts.append((t, burst, 0.22 * (1.0 - t / 2.0)))
        t += 0.018 + 0.03 * clap_noise.uniform()
    return finish(seq(parts), 0.8, ["pad", "0", "0.6", "reverb", "35", "50", "70"])


# ---- tools ---------------------------------------------------------------------------------


def tink(_):
    n = n_of(0.18)
    body = tone(lambda t: 2350.0, n, SR, ((1.0, 1.0), (1.51, 0.45), (2.37, 0.25)))
    return finish(multiply(body, envelope_perc(n, SR, 0.001, 0.035)), 0.55)


def pullout(_):
    # "Bloop": a springy upward glide, then a tiny ding: it is out!
    n = n_of(0.2)
    body = tone(sweep(220.0, 900.0, 0.16, 1.8), n, SR, ((1.0, 1.0), (2.0, 0.2)))
    bloop = multiply(body, envelope_adsr(n, SR, 0.005, 0.12, 0.5, 0.05))
    ding = note(note_freq("E6"), 0.35, GLASS, 0.1)
    return finish(seq([(0.0, bloop, 1.0), (0.16, ding, 0.35)]), 0.75)


def rustle(_):
    noise = Noise(5)
    n = n_of(0.22)
    raw = [noise.white() for _ in range(n)]
    shaped = bandpass(raw, SR, 3000.0, 0.7)
    wobble = [0.5 + 0.5 * math.sin(math.pi * 38.0 * i / SR) ** 2 for i in range(n)]
    env = envelope_adsr(n, SR, 0.02, 0.1, 0.5, 0.08)
    rus = multiply(multiply(shaped, wobble), env)
    pluck = note(note_freq("G5"), 0.18, MARIMBA, 0.04)
    return finish(seq([(0.0, rus, 0.6), (0.04, pluck, 0.35)]), 0.6)


def xray_pick(_):
    square = ((1.0, 1.0), (3.0, 0.2), (5.0, 0.06))
    a = note(note_freq("G5"), 0.12, square, 0.06)
    b = note(note_freq("D6"), 0.2, square, 0.08,
             freq_fn=lambda t: note_freq("D6") * (1.0 + 0.01 * math.sin(math.tau * 12.0 * t)))
    return finish(seq([(0.0, a, 0.8), (0.1, b, 0.8)]), 0.6)


def xray_hum(_):
    # One second and a fifth that repeats exactly: every frequency fits a whole number of cycles
    # into the loop, and the two soft swells come back to near silence at the seam, so the
    # decoder's few silent samples at the joint go unheard.
    seconds = 1.2
    n = n_of(seconds)
    hum = tone(lambda t: 220.0, n, SR, ((1.0, 1.0), (1.5, 0.35), (2.0, 0.2)))
    scan = tone(lambda t: 880.0 + 110.0 * math.sin(math.tau * t / seconds * 2.0), n, SR)
    swell = [0.12 + 0.88 * math.sin(math.pi * 2.0 * i / n) ** 2 for i in range(n)]
    edge = [min(1.0, i / (0.03 * SR), (n - i) / (0.03 * SR)) for i in range(n)]
    out = [(h * 0.8 + s * 0.12) * w * e for h, s, w, e in zip(hum, scan, swell, edge)]
    return normalise(out, 0.45), []


def glass_ding(_):
    a = note(note_freq("G6"), 0.6, GLASS, 0.16)
    b = note(note_freq("D7"), 0.45, GLASS, 0.1)
    return finish(seq([(0.0, a, 0.9), (0.06, b, 0.3)]), 0.6, ["pad", "0", "0.2", "reverb", "20"])


# ---- dress-up and pickers -----------------------------------------------------------------


def swept_noise(n, f_fn, q, seed):
    """White noise through a band-pass whose centre follows f_fn(t) (a state-variable filter)."""
    noise = Noise(seed)
    out = [0.0] * n
    low = band = 0.0
    damp = 1.0 / q
    for i in range(n):
        f = 2.0 * math.sin(math.pi * min(f_fn(i / SR), SR / 6.0) / SR)
        high = noise.white() - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def whoosh(_):
    # A soft breath of air rising as a panel slides in, ending on a tiny pop.
    n = n_of(0.26)
    air = multiply(swept_noise(n, sweep(450.0, 2600.0, 0.26, 1.4), 2.5, 21),
                   envelope_adsr(n, SR, 0.12, 0.05, 0.8, 0.09))
    m = n_of(0.08)
    pop = multiply(tone(sweep(500.0, 900.0, 0.04, 0.7), m, SR, ((1.0, 1.0), (2.0, 0.1))),
                   envelope_perc(m, SR, 0.002, 0.025))
    return finish(seq([(0.0, air, 1.0), (0.2, pop, 0.35)]), 0.6)


def dress_on(_):
    # "Fwip!" of cloth slipped on, then two sparkling notes: how nice it looks.
    n = n_of(0.14)
    fwip = multiply(swept_noise(n, sweep(900.0, 3400.0, 0.14, 0.8), 1.6, 23),
                    envelope_adsr(n, SR, 0.03, 0.04, 0.6, 0.06))
    a = note(note_freq("E6"), 0.3, GLASS, 0.09)
    b = note(note_freq("B6"), 0.4, GLASS, 0.12)
    return finish(seq([(0.0, fwip, 0.9), (0.1, a, 0.3), (0.17, b, 0.28)]), 0.6,
                  ["pad", "0", "0.15", "reverb", "15"])


def soft_pop(_):
    # A round "plop" as a sticker lands on the picture.
    n = n_of(0.14)
    body = tone(sweep(260.0, 720.0, 0.06, 0.6), n, SR, ((1.0, 1.0), (2.0, 0.12), (3.0, 0.04)))
    return finish(multiply(body, envelope_perc(n, SR, 0.002, 0.04)), 0.7)


def pick(_):
    # A tiny wooden tick: the sticker is in the finger.
    a = note(note_freq("A6"), 0.08, MARIMBA, 0.018)
    return finish(a, 0.5)


def pat(_):
    # A soft low pat as the sticker is put down.
    n = n_of(0.1)
    body = tone(sweep(240.0, 150.0, 0.06), n, SR, ((1.0, 1.0), (2.0, 0.2)))
    return finish(multiply(body, envelope_perc(n, SR, 0.002, 0.025)), 0.55)


def bin_drop(_):
    # Down it goes: a falling whoosh into a hollow plop.
    n = n_of(0.2)
    air = multiply(swept_noise(n, sweep(2400.0, 500.0, 0.2), 2.0, 29),
                   envelope_adsr(n, SR, 0.03, 0.05, 0.7, 0.08))
    m = n_of(0.16)
    plop = multiply(tone(sweep(420.0, 160.0, 0.1, 0.7), m, SR, ((1.0, 1.0), (1.5, 0.2))),
                    envelope_perc(m, SR, 0.003, 0.05))
    return finish(seq([(0.0, air, 0.7), (0.16, plop, 1.0)]), 0.65)


# The chews of the pet's "eat" movement, in seconds from its start (each time the mouth shuts).
CHEWS = (0.667, 1.0, 1.333, 1.667, 2.0, 2.333)


def crunch(seed):
    """One bite: a cluster of dry crackles over a dull thud."""
    noise = Noise(seed)
    n = n_of(0.12)
    grit = [0.0] * n
    for _ in range(9):
        at = int(noise.uniform() * n * 0.7)
        size = 0.4 + 0.6 * noise.uniform()
        for k in range(n_of(0.006)):
            if at + k < n:
                grit[at + k] += noise.white() * size * math.exp(-k / (0.0015 * SR))
    grit = bandpass(grit, SR, 2200.0, 0.8)
    thud = multiply(tone(lambda t: 130.0, n, SR, ((1.0, 1.0), (2.0, 0.3))),
                    envelope_perc(n, SR, 0.002, 0.03))
    return seq([(0.0, grit, 1.0), (0.0, thud, 0.35)])


def feed(_):
    # The dish set down with a light clink, then a crunch for every chew.
    parts = [(0.0, note(note_freq("E5"), 0.3, GLASS, 0.07), 0.35)]
    for i, at in enumerate(CHEWS):
        parts.append((at, crunch(40 + i), 0.9 - 0.06 * i))
    return finish(seq(parts), 0.7)


def thermo_pick(_):
    # Two small digital bips: the thermometer switches on.
    square = ((1.0, 1.0), (3.0, 0.15))
    a = note(note_freq("E7"), 0.06, square, 0.025)
    b = note(note_freq("E7"), 0.07, square, 0.03)
    return finish(seq([(0.0, a, 0.8), (0.1, b, 0.8)]), 0.4)


# ---- animals -------------------------------------------------------------------------------


def voice(f0_fn, formants_fn, seconds, env, breath=0.0, seed=1, jitter=0.0):
    """A tiny source-filter voice.

    The source is a set of harmonics of f0_fn(t); formants_fn(t) gives (frequency, bandwidth,
    gain) resonances that shape each harmonic's loudness, so a moving formant makes the vowel
    glide (ee -> ah -> oo is a meow). breath adds band-limited noise through the same shape.
    """
    n = n_of(seconds)
    out = [0.0] * n
    rng = Noise(seed)
    jit = lowpass([rng.white() for _ in range(n)], SR, 30.0) if jitter else None
    max_h = 24
    phases = [0.0] * max_h
    amps = [0.0] * max_h
    block = 32
    inv = 1.0 / SR
    for start in range(0, n, block):
        t = start * inv
        f0 = f0_fn(t)
        formants = formants_fn(t)
        for h in range(max_h):
            fh = f0 * (h + 1)
            if fh > 7000.0:
                amps[h] = 0.0
                continue
            g = 0.0
            for ff, bw, gain in formants:
                d = (fh - ff) / bw
                g += gain / (1.0 + d * d)
            amps[h] = g / (h + 1) ** 0.6
        for i in range(start, min(n, start + block)):
            f = f0 * (1.0 + jitter * jit[i]) if jit else f0
            s = 0.0
            for h in range(max_h):
                a = amps[h]
                if a:
                    phases[h] += math.tau * f * (h + 1) * inv
                    s += a * math.sin(phases[h])
            out[i] = s
    if breath:
        raw = [rng.white() for _ in range(n)]
        f = formants_fn(seconds * 0.3)[0][0]
        hiss = bandpass(raw, SR, max(400.0, f * 2.0), 1.0)
        out = [o + breath * h for o, h in zip(out, hiss)]
    return multiply(out, env(n))


def vowel_path(points):
    """Linear interpolation between (t, [(F, BW, gain), ...]) key frames."""

    def f(t):
        if t <= points[0][0]:
            return points[0][1]
        for (t0, v0), (t1, v1) in zip(points, points[1:]):
            if t <= t1:
                x = (t - t0) / (t1 - t0)
                return [tuple(a + (b - a) * x for a, b in zip(p0, p1)) for p0, p1 in zip(v0, v1)]
        return points[-1][1]

    return f


MM = [(280.0, 100.0, 1.0), (2500.0, 400.0, 0.08), (3400.0, 500.0, 0.04)]
EE = [(400.0, 150.0, 1.0), (2600.0, 400.0, 0.6), (3400.0, 500.0, 0.25)]
AH = [(900.0, 200.0, 1.0), (1500.0, 300.0, 0.7), (2800.0, 500.0, 0.2)]
OO = [(450.0, 150.0, 1.0), (900.0, 250.0, 0.5), (2600.0, 500.0, 0.1)]
OH = [(650.0, 180.0, 1.0), (1100.0, 250.0, 0.7), (2700.0, 500.0, 0.15)]

# Cat variants: (length s, start f0, peak f0, end f0, where the peak is 0..1, vowel keys).
MEOWS = {
    1: (0.42, 700.0, 900.0, 650.0, 0.35, [(0.0, EE), (0.5, AH), (1.0, OO)]),
    2: (0.85, 560.0, 760.0, 480.0, 0.4, [(0.0, EE), (0.35, AH), (0.7, AH), (1.0, OO)]),
    3: (0.28, 900.0, 1100.0, 850.0, 0.3, [(0.0, EE), (0.6, AH), (1.0, OO)]),
    4: (0.6, 480.0, 560.0, 820.0, 0.8, [(0.0, OO), (0.4, AH), (1.0, EE)]),
    6: (0.7, 420.0, 560.0, 380.0, 0.4, [(0.0, EE), (0.4, AH), (1.0, OO)]),
    7: (0.9, 520.0, 620.0, 400.0, 0.25, [(0.0, EE), (0.3, AH), (1.0, OO)]),
}


def _meow(length, f_start, f_peak, f_end, peak_at, keys, seed):
    def f0(t):
        x = t / length
        if x < peak_at:
            return f_start + (f_peak - f_start) * math.sin(0.5 * math.pi * x / peak_at)
        y = (x - peak_at) / (1.0 - peak_at)
        return f_peak + (f_end - f_peak) * y * y

    keys = [(0.0, MM)] + [(min(1.0, 0.1 + k * 0.9), v) for k, v in keys]
    path = vowel_path([(k * length, v) for k, v in keys])
    env = lambda n: envelope_adsr(n, SR, 0.04, 0.15, 0.75, 0.16)  # noqa: E731
    return voice(f0, path, length, env, breath=0.04, seed=seed, jitter=0.004)


# A meow holds its voice for its whole length, so at the same peak it sounds much louder than
# a bark or a click: meows are levelled by their mean loudness (RMS) to match the barks instead.
MEOW_RMS = 0.13


def finish_meow(buf):
    rms = math.sqrt(sum(x * x for x in buf) / max(1, len(buf)))
    peak = max((abs(x) for x in buf), default=0.0)
    if rms <= 0.0:
        return finish(buf)
    return finish(buf, min(0.7, peak * MEOW_RMS / rms))


def meow(variant):
    v = int(variant)
    if v == 5:
        a = _meow(0.26, 800.0, 980.0, 760.0, 0.35, [(0.0, EE), (0.6, AH), (1.0, OO)], 51)
        b = _meow(0.32, 760.0, 920.0, 660.0, 0.35, [(0.0, EE), (0.6, AH), (1.0, OO)], 52)
        return finish_meow(seq([(0.0, a, 1.0), (0.34, b, 0.9)]))
    length, fs, fp, fe, pk, keys = MEOWS[v]
    return finish_meow(_meow(length, fs, fp, fe, pk, keys, v))


# Dog variants: list of barks (start s, length s, start f0, end f0, vowel from, vowel to, gain).
BARKS = {
    1: [(0.0, 0.2, 620.0, 380.0, AH, OH, 1.0)],
    2: [(0.0, 0.17, 640.0, 400.0, AH, OH, 1.0), (0.24, 0.19, 600.0, 370.0, AH, OH, 0.9)],
    3: [(0.0, 0.13, 980.0, 720.0, EE, AH, 1.0)],
    4: [(0.0, 0.3, 380.0, 250.0, OH, OO, 1.0)],
    5: [
        (0.0, 0.1, 900.0, 700.0, EE, AH, 0.9),
        (0.14, 0.1, 940.0, 720.0, EE, AH, 1.0),
        (0.28, 0.12, 880.0, 640.0, EE, AH, 0.85),
    ],
    6: [(0.0, 0.24, 520.0, 330.0, OH, AH, 1.0)],
    7: [(0.0, 0.22, 420.0, 270.0, OH, OO, 1.0), (0.3, 0.24, 400.0, 260.0, OH, OO, 0.9)],
    8: [(0.0, 0.11, 960.0, 760.0, EE, AH, 0.9), (0.15, 0.2, 680.0, 420.0, AH, OH, 1.0)],
    9: [(0.0, 0.45, 500.0, 640.0, OO, OH, 0.7), (0.5, 0.18, 620.0, 400.0, AH, OH, 1.0)],
}


def _bark(length, f_start, f_end, v_from, v_to, seed):
    def f0(t):
        x = min(1.0, t / length)
        # A quick rise in the first fifth, then the fall that makes it a bark.
        if x < 0.2:
            return f_start * (0.9 + 0.1 * x / 0.2)
        y = (x - 0.2) / 0.8
        return f_start + (f_end - f_start) * y**0.7

    path = vowel_path([(0.0, v_from), (length, v_to)])
    env = lambda n: envelope_perc(n, SR, 0.008, length * 0.35)  # noqa: E731
    body = voice(f0, path, length, env, breath=0.12, seed=seed, jitter=0.02)
    # The soft "h" puff at the start of the bark.
    rng = Noise(seed + 100)
    n = n_of(0.04)
    puff = multiply(bandpass([rng.white() for _ in range(n)], SR, 1500.0, 0.8),
                    envelope_perc(n, SR, 0.002, 0.01))
    return seq([(0.0, puff, 0.3), (0.005, body, 1.0)])


def bark(variant):
    v = int(variant)
    parts = []
    for k, (start, length, fs, fe, va, vb, gain) in enumerate(BARKS[v]):
        parts.append((start, _bark(length, fs, fe, va, vb, v * 10 + k), gain))
    return finish(seq(parts), 0.7)


RECIPES = {
    "tap": tap,
    "step_up": step_up,
    "step_down": step_down,
    "play": play,
    "shutter": shutter,
    "pop_close": pop_close,
    "stars": stars,
    "tink": tink,
    "pullout": pullout,
    "rustle": rustle,
    "xray_pick": xray_pick,
    "xray_hum": xray_hum,
    "glass_ding": glass_ding,
    "whoosh": whoosh,
    "dress_on": dress_on,
    "soft_pop": soft_pop,
    "pick": pick,
    "pat": pat,
    "bin_drop": bin_drop,
    "feed": feed,
    "thermo_pick": thermo_pick,
    "meow": meow,
    "bark": bark,
}


def render(recipe):
    name, _, variant = recipe.partition(":")
    return RECIPES[name](variant)

