"""Synthesises the embedded audio: the sampler's default sample (a plucked
tone) and the vinyl effect's recording of surface noise with pops and ticks. Seeded, so
every build writes the same bytes."""

import math
import random
import struct
import wave


def write_wav(path, rate, channels, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for s in frame:
                data += struct.pack("<h", max(-32767, min(32767, int(s * 32767))))
        w.writeframes(bytes(data))


def sampler_tone(rate=44100, seconds=0.27):
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        env = math.exp(-t * 9.0) * min(1.0, i / 40.0)
        s = sum(math.sin(2 * math.pi * 261.63 * k * t) / k for k in (1, 2, 3))
        yield (0.5 * env * s,)


def vinyl_noise(rate=48000, seconds=10.0):
    """Record-surface noise: a quiet hiss bed, weak ticks every 120-200 ms and
    a strong, ringing pop about once a second. The levels keep the ticks
    between the analysis threshold (5 % of the loudest pop) and 1.5 times
    it, and every event well apart from the next."""
    rnd = random.Random(1337)
    n = int(rate * seconds)
    left = [0.0] * n
    right = [0.0] * n
    hiss_l = hiss_r = 0.0
    for i in range(n):
        hiss_l = 0.9 * hiss_l + 0.1 * rnd.gauss(0.0, 1.0)
        hiss_r = 0.9 * hiss_r + 0.1 * rnd.gauss(0.0, 1.0)
        left[i] = 0.0035 * hiss_l
        right[i] = 0.0035 * hiss_r

    pops = []
    t = 0.45
    while t < seconds - 0.6:
        pops.append(int(t * rate))
        t += rnd.uniform(0.85, 1.25)
    for k, start in enumerate(pops):
        peak = 0.9 if k == 0 else rnd.uniform(0.35, 0.85)
        freq = rnd.uniform(900.0, 2600.0)
        decay = rnd.uniform(0.012, 0.03)
        for j in range(int(0.2 * rate)):
            x = j / rate
            v = peak * math.exp(-x / decay) * math.cos(2 * math.pi * freq * x)
            left[start + j] += v
            right[start + j] += v * 0.92

    guard = int(0.09 * rate)
    t = 0.1
    while t < seconds - 0.1:
        at = int(t * rate)
        if all(abs(at - p) > guard and not (p < at < p + int(0.25 * rate)) for p in pops):
            peak = rnd.uniform(0.053, 0.059)
            for j in range(int(0.003 * rate)):
                x = j / rate
                v = peak * math.exp(-x / 0.0004) * (1.0 if j % 4 < 2 else -1.0)
                left[at + j] += v
                right[at + j] += v
        t += rnd.uniform(0.12, 0.2)
    for i in range(n):
        yield (left[i], right[i])


def make_all(out_dir):
    write_wav(f"{out_dir}/sampler.wav", 44100, 1, sampler_tone())
    write_wav(f"{out_dir}/vinyl_artifacts.wav", 48000, 2, vinyl_noise())
    return ["sampler.wav", "vinyl_artifacts.wav"]
