"""Synthesises the embedded audio: the sampler's default sample (a plucked
tone) and the vinyl effect's recording of surface noise with pops and ticks. Seeded, so
every build writes the same bytes."""

import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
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


def test_tone(rate=44100, seconds=2.0):
    n = int(rate * seconds)
    for i in range(n):
        t = i / rate
        fade = min(1.0, i / 400.0, (n - i) / 400.0)
        yield (0.4 * fade * math.sin(2 * math.pi * 440.0 * t), 0.4 * fade * math.sin(2 * math.pi * 660.0 * t))


def make_mp3(out_dir):
    """test1.mp3: a two-second stereo tone through lame; absent without lame."""
    lame = shutil.which("lame")
    if lame is None:
        return []
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "tone.wav")
        write_wav(wav, 44100, 2, test_tone())
        result = subprocess.run([lame, "--quiet", "-b", "128", wav, os.path.join(out_dir, "test1.mp3")],
                                check=False)
    return ["test1.mp3"] if result.returncode == 0 else []


def make_all(out_dir):
    write_wav(f"{out_dir}/sampler.wav", 44100, 1, sampler_tone())
    write_wav(f"{out_dir}/vinyl_artifacts.wav", 48000, 2, vinyl_noise())
    return ["sampler.wav", "vinyl_artifacts.wav"]
