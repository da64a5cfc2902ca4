"""Writes the demo project folder: the project file and its drum loop sample,
synthesised here (two bars at 120 BPM, 44.1 kHz, 16-bit stereo)."""
import math
import random
import shutil
import struct
import sys
import wave
from pathlib import Path

RATE = 44100
BEAT = RATE // 2  # 120 BPM


def drum_loop():
    length = BEAT * 8
    left = [0.0] * length
    right = [0.0] * length
    rng = random.Random(7)

    def add(at, samples, pan=0.0):
        for i, v in enumerate(samples):
            if at + i < length:
                left[at + i] += v * (1.0 - max(pan, 0.0))
                right[at + i] += v * (1.0 + min(pan, 0.0))

    kick = []
    phase = 0.0
    for i in range(int(RATE * 0.35)):
        t = i / RATE
        phase += 2 * math.pi * (45 + 110 * math.exp(-t * 30)) / RATE
        kick.append(0.9 * math.sin(phase) * math.exp(-t * 9))
    snare = [0.5 * (rng.uniform(-1, 1) * 0.8 + 0.4 * math.sin(2 * math.pi * 190 * i / RATE))
             * math.exp(-i / RATE * 18) for i in range(int(RATE * 0.25))]
    hat = [0.18 * rng.uniform(-1, 1) * math.exp(-i / RATE * 60) for i in range(int(RATE * 0.06))]

    for beat in range(8):
        if beat % 2 == 0:
            add(beat * BEAT, kick)
        else:
            add(beat * BEAT, snare)
        for half in range(2):
            add(beat * BEAT + half * BEAT // 2, hat, pan=0.3)
    add(int(BEAT * 6.5), kick)
    return left, right


def write_wav(path, left, right):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for l, r in zip(left, right):
            frames += struct.pack("<hh", int(max(-1.0, min(1.0, l)) * 32767), int(max(-1.0, min(1.0, r)) * 32767))
        w.writeframes(bytes(frames))


def main():
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    write_wav(out / "drum_loop.wav", *drum_loop())
    shutil.copyfile(source / "demo.kelv", out / "demo.kelv")


if __name__ == "__main__":
    main()
