"""Small deterministic synthesiser: buffers of floats, a few oscillators, envelopes and filters.

Standard library only. Every bit of noise comes from our own xorshift generator with a fixed
seed, so the same recipe always gives the same samples.
"""

import math
import struct
import wave

TAU = 2.0 * math.pi


class Noise:
    """xorshift32 white noise in [-1, 1); the seed fixes the sequence."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 1) & 0xFFFFFFFF or 1

    def next_u32(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self):
        """In [0, 1)."""
        return self.next_u32() / 4294967296.0

    def white(self):
        return self.uniform() * 2.0 - 1.0

    def choice(self, items):
        return items[self.next_u32() % len(items)]


def silence(seconds, sr):
    return [0.0] * int(round(seconds * sr))


def mix_into(dst, src, start, gain=1.0):
    """Adds src into dst from sample index start, growing dst when needed."""
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain


def envelope_adsr(n, sr, attack, decay, sustain, release):
    """Linear attack, exponential-ish decay to sustain, linear release over the last samples."""
    env = [0.0] * n
    a = max(1, int(attack * sr))
    r = max(1, int(release * sr))
    d = max(1, int(decay * sr))
    hold_end = max(a, n - r)
    for i in range(n):
        if i < a:
            v = i / a
        else:
            t = (i - a) / d
            v = sustain + (1.0 - sustain) * math.exp(-3.0 * t)
        if i >= hold_end:
            v *= max(0.0, (n - i) / r)
        env[i] = v
    return env


def envelope_perc(n, sr, attack, tau):
    """Fast attack then exponential decay with time constant tau; fades to zero at the end."""
    a = max(1, int(attack * sr))
    env = [0.0] * n
    tail = max(1, int(0.01 * sr))
    for i in range(n):
        v = i / a if i < a else math.exp(-(i - a) / (tau * sr))
        if i > n - tail:
            v *= (n - i) / tail
        env[i] = v
    return env


def tone(freq_fn, n, sr, partials=((1.0, 1.0),), phase=0.0):
    """Additive tone with a time-varying fundamental.

    freq_fn(t) gives the fundamental in Hz at time t seconds; partials are (ratio, amplitude).
    """
    out = [0.0] * n
    phases = [phase * r for r, _ in partials]
    inv_sr = 1.0 / sr
    for i in range(n):
        f = freq_fn(i * inv_sr)
        s = 0.0
        for k, (ratio, amp) in enumerate(partials):
            phases[k] += TAU * f * ratio * inv_sr
            s += amp * math.sin(phases[k])
        out[i] = s
    return out


def sweep(f0, f1, seconds, curve=1.0):
    """Frequency function gliding from f0 to f1 over seconds (curve > 1 eases in)."""

    def f(t):
        x = min(1.0, t / seconds) if seconds > 0 else 1.0
        return f0 + (f1 - f0) * (x**curve)

    return f


def lowpass(buf, sr, cutoff):
    """One-pole low-pass."""
    out = [0.0] * len(buf)
    a = 1.0 - math.exp(-TAU * cutoff / sr)
    y = 0.0
    for i, x in enumerate(buf):
        y += a * (x - y)
        out[i] = y
    return out


def highpass(buf, sr, cutoff):
    """One-pole high-pass (the input minus its low-passed self)."""
    low = lowpass(buf, sr, cutoff)
    return [x - l for x, l in zip(buf, low)]


def bandpass(buf, sr, center, q):
    """Biquad band-pass (constant peak gain)."""
    w0 = TAU * center / sr
    alpha = math.sin(w0) / (2.0 * q)
    b0, b1, b2 = alpha, 0.0, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w0), 1.0 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    out = [0.0] * len(buf)
    x1 = x2 = y1 = y2 = 0.0
    for i, x in enumerate(buf):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def multiply(buf, env):
    return [x * e for x, e in zip(buf, env)]


def normalise(buf, peak=0.9):
    m = max((abs(x) for x in buf), default=0.0)
    if m <= 0.0:
        return buf
    g = peak / m
    return [x * g for x in buf]


def fade_edges(buf, sr, fade_in=0.002, fade_out=0.01):
    """Short fades so no file starts or stops with a click."""
    n = len(buf)
    fi = min(n, max(1, int(fade_in * sr)))
    fo = min(n, max(1, int(fade_out * sr)))
    for i in range(fi):
        buf[i] *= i / fi
    for i in range(fo):
        buf[n - 1 - i] *= i / fo
    return buf


def write_wav(path, buf, sr):
    """16-bit mono PCM, clipped to full scale."""
    frames = bytearray()
    for x in buf:
        v = int(round(max(-1.0, min(1.0, x)) * 32767.0))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(bytes(frames))


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_freq(name):
    """'A4' -> 440.0; accepts sharps ('F#4') and flats ('Bb3')."""
    letter = name[0].upper()
    rest = name[1:]
    semis = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semis
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def midi_freq(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)
