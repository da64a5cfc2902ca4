"""Synthesises the embedded audio: the sampler's default sample (a plucked
tone) and the vinyl effect's loop of surface noise and crackle. Seeded, so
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


def vinyl_noise(rate=44100, seconds=3.0):
    rnd = random.Random(1337)
    hiss_l = hiss_r = 0.0
    crackle = 0.0
    for _ in range(int(rate * seconds)):
        hiss_l = 0.97 * hiss_l + 0.03 * rnd.uniform(-1, 1)
        hiss_r = 0.97 * hiss_r + 0.03 * rnd.uniform(-1, 1)
        if rnd.random() < 0.0009:
            crackle = rnd.uniform(-0.8, 0.8)
        crackle *= 0.6
        yield (0.12 * hiss_l + crackle, 0.12 * hiss_r + crackle * 0.8)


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
    write_wav(f"{out_dir}/vinyl_artifacts.wav", 44100, 2, vinyl_noise())
    return ["sampler.wav", "vinyl_artifacts.wav"]
