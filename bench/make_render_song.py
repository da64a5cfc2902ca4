#!/usr/bin/env python3
"""Writes the render-speed song as a project beside its loops.

    python3 bench/make_render_song.py TRACKS FOLDER [BARS]

N audio tracks, each playing its own 4-bar stereo 44.1 kHz loop (16 clips end
to end: 64 bars at 120 BPM by default), gain -12 dB, pans spread from -0.8 to
+0.8, a "delay" (250 ms, 30 % feedback, 25 % wet) on every track and a
"reverb2" (JPverb mode, 30 % mix) after it on every eighth track. The loops
are seeded, so the same arguments always write the same song.
"""
import json
import math
import os
import random
import struct
import sys
import wave

RATE = 44100
BPM = 120.0
LOOP_BARS = 4


def write_loop(path, seed):
    frames = int(RATE * LOOP_BARS * 4 * 60.0 / BPM)
    rnd = random.Random(seed)
    base = 55.0 * (1 + seed % 12)
    data = bytearray()
    for i in range(frames):
        beat = (i * BPM / 60.0 / RATE) % 1.0
        envelope = math.exp(-6.0 * beat)
        for ch in range(2):
            v = 0.4 * envelope * math.sin(2 * math.pi * base * (1 + 0.01 * ch) * i / RATE) + 0.05 * (rnd.random() - 0.5)
            data += struct.pack('<h', int(max(-1.0, min(1.0, v)) * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    tracks = int(sys.argv[1])
    folder = sys.argv[2]
    bars = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    os.makedirs(folder, exist_ok=True)
    gain = 10.0 ** (-12.0 / 20.0)
    project = {"version": 1, "projectTitle": "render speed", "global": {"bpm": BPM}, "tracks": [], "contents": []}
    next_id = 1
    for t in range(tracks):
        name = "loop%03d.wav" % t
        if not os.path.exists(os.path.join(folder, name)):
            write_loop(os.path.join(folder, name), t + 1)
        pan = -0.8 + 1.6 * t / max(1, tracks - 1)
        effects = [{"uid": "delay-%d" % t, "isInternal": True, "internalPluginId": "delay", "name": "Delay",
                    "internalState": {"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25,
                                      "dryWet": 0.25, "stateVersion": 1}}]
        if t % 8 == 7:
            effects.append({"uid": "reverb-%d" % t, "isInternal": True, "internalPluginId": "reverb2", "name": "Reverb",
                            "internalState": {"mode": 1, "mix": 0.3, "stateVersion": 1}})
        ids = []
        for c in range(bars // LOOP_BARS):
            project["contents"].append({"id": next_id, "trackIndex": t, "type": 1, "name": "Loop %d" % c,
                                        "startBeat": float(c * LOOP_BARS * 4), "lengthBeats": float(LOOP_BARS * 4),
                                        "lengthIsManual": True, "sampleFilePath": "project:" + name,
                                        "sampleRate": float(RATE)})
            ids.append(next_id)
            next_id += 1
        project["tracks"].append({"trackId": t + 1, "index": t, "type": 1, "name": "Track %d" % (t + 1),
                                  "volume": gain, "pan": pan, "contentIds": ids, "effects": effects})
    with open(os.path.join(folder, "song.kelv"), "w") as f:
        json.dump(project, f, indent=1)


if __name__ == "__main__":
    main()
