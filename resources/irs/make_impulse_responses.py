"""Writes a few seeded, synthetic cabinet-like impulse responses (short,
band-limited decays with a low resonance) so that a new impulse-response
slot, which names "Default", sounds without installed recordings.
Usage: make_impulse_responses.py <output folder>"""

import math
import os
import random
import struct
import sys
import wave

RATE = 48000


def cabinet(seed, low_hz, high_hz, decay_s, resonance_hz, length_s=0.12):
    rnd = random.Random(seed)
    n = int(RATE * length_s)
    k_high = 1.0 - math.exp(-2 * math.pi * high_hz / RATE)
    k_low = 1.0 - math.exp(-2 * math.pi * low_hz / RATE)
    channels = []
    for ch in range(2):
        lp1 = lp2 = hp = 0.0
        out = []
        for i in range(n):
            t = i / RATE
            x = rnd.gauss(0.0, 1.0) * math.exp(-t / decay_s)
            x += 0.6 * math.sin(2 * math.pi * resonance_hz * t) * math.exp(-t / (decay_s * 1.6))
            if i == 0:
                x += 4.0
            lp1 += (x - lp1) * k_high
            lp2 += (lp1 - lp2) * k_high
            hp += (lp2 - hp) * k_low
            out.append(lp2 - hp)
        channels.append(out)
    peak = max(abs(v) for c in channels for v in c) or 1.0
    return [[v / peak * 0.9 for v in c] for c in channels]


def write(path, channels):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for frame in zip(*channels):
            for s in frame:
                data += struct.pack("<h", max(-32767, min(32767, int(s * 32767))))
        w.writeframes(bytes(data))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, args in (("Default", (11, 80, 5200, 0.012, 110)), ("Bright", (12, 100, 8000, 0.008, 140)),
                       ("Dark", (13, 70, 2800, 0.02, 90))):
        write(os.path.join(out, name + ".wav"), cabinet(*args))


if __name__ == "__main__":
    main()
