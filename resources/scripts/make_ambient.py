"""Synthesises the ambient instrument's theme recordings below <out>/Resources/ambient.

No field recordings are available to this build, so each theme gets a few
short computed ones (surf, birdsong, bells, rain, insects), mono 44.1 kHz WAV;
one per theme is also written as MP3 through `lame` when it is installed.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

RATE = 44100


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def lowpassed_noise(rng, n, k):
    y, out = 0.0, []
    for _ in range(n):
        y += k * (rng.uniform(-1, 1) - y)
        out.append(y)
    return out


def surf(rng, seconds):
    n = int(RATE * seconds)
    noise = lowpassed_noise(rng, n, 0.08)
    return [noise[i] * 2.5 * (0.35 + 0.65 * (0.5 - 0.5 * math.cos(2 * math.pi * i / (RATE * 3.1)))) for i in range(n)]


def birdsong(rng, seconds):
    n = int(RATE * seconds)
    out = [0.0] * n
    for _ in range(int(seconds * 3)):
        start = rng.randrange(0, n - RATE // 4)
        f0, sweep, length = rng.uniform(2500, 4500), rng.uniform(-1500, 1500), rng.randrange(RATE // 20, RATE // 6)
        phase = 0.0
        for j in range(length):
            t = j / length
            phase += 2 * math.pi * (f0 + sweep * t) / RATE
            out[start + j] += 0.3 * math.sin(phase) * math.sin(math.pi * t)
    return out


def bells(rng, seconds):
    n = int(RATE * seconds)
    out = [0.0] * n
    for strike in range(3):
        start, f = strike * n // 3, rng.choice([220.0, 277.2, 329.6, 440.0])
        for j in range(n - start):
            env = math.exp(-j / (RATE * 0.9))
            out[start + j] += 0.25 * env * sum(a * math.sin(2 * math.pi * f * r * j / RATE)
                                               for r, a in ((1.0, 1.0), (2.76, 0.5), (5.4, 0.25)))
    return out


def rain(rng, seconds):
    n = int(RATE * seconds)
    out = [x * 0.6 for x in lowpassed_noise(rng, n, 0.3)]
    for _ in range(int(seconds * 40)):
        start = rng.randrange(0, n - 400)
        for j in range(400):
            out[start + j] += rng.uniform(-0.5, 0.5) * math.exp(-j / 60.0)
    return out


def insects(rng, seconds):
    n = int(RATE * seconds)
    f = rng.uniform(4000, 6000)
    return [0.2 * math.sin(2 * math.pi * f * i / RATE) * (0.5 + 0.5 * math.sin(2 * math.pi * 23 * i / RATE)) for i in range(n)]


THEMES = {
    "beach": [surf, surf, birdsong],
    "forest": [birdsong, birdsong, insects],
    "meditation": [bells, bells],
    "rain": [rain, rain],
    "rainforest": [rain, insects, birdsong],
}


def make_all(out_dir):
    rng = random.Random(20261227)
    lame = shutil.which("lame")
    for theme, makers in THEMES.items():
        folder = os.path.join(out_dir, "Resources", "ambient", theme)
        os.makedirs(folder, exist_ok=True)
        for index, maker in enumerate(makers):
            name = f"{theme}_{maker.__name__}_{index + 1}"
            path = os.path.join(folder, name + ".wav")
            write_wav(path, maker(rng, 4.0))
            if index == 0 and lame:
                subprocess.run([lame, "--quiet", "-b", "96", path, os.path.join(folder, name + ".mp3")], check=True)
                os.remove(path)  # this one is the MP3


if __name__ == "__main__":
    make_all(sys.argv[1])
