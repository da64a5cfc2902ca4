#pragma once

// The synth's waveform catalogue: index, name and morph polarity. Index 12
// plays as the saw and is read from states as 1.
namespace SynthWaveforms
{
enum Id
{
    square = 0,
    saw = 1,
    supersaw = 2,
    noise = 3,
    nesTri = 4,
    fourBitSine = 5,
    halfSine = 6,
    reso = 7,
    sine = 8,
    tri = 9,
    folder = 10,
    fm = 11,
    pwmSaw = 12,
    sineSub = 13,
    pluck = 14,
    sync = 15,
    ring = 16,
    jno = 17,
    bellFm = 18,
    amSync = 19,
    feedback = 20,
    vowel = 21,
    harmonicScan = 22,
    pulsar = 23,
    drawbar = 24,
    lfsr = 25,
    undertone = 26,
    mallet = 27,
    stack = 28,
    count = 29
};

inline const char* name (int id) noexcept
{
    static const char* const names[count] = {
        "SQUARE", "SAW",  "SUPERSAW", "NOISE", "NES TRI", "4-BIT SINE", "HALF SINE", "RESO",     "SINE",   "TRI",
        "FOLDER", "FM",   "PWM SAW",  "SINE SUB", "PLUCK", "SYNC",     "RING",      "J-NO",     "BELL FM", "AM SYNC",
        "FEEDBACK", "VOWEL", "HARMONIC SCAN", "PULSAR", "DRAWBAR", "LFSR", "UNDERTONE", "MALLET", "STACK"};
    return id >= 0 && id < count ? names[id] : "";
}

// -1 for the saw-like shapes, whose morph partners are inverted against +1 leaders.
inline int polarity (int id) noexcept
{
    switch (id)
    {
        case saw: case supersaw: case pwmSaw: case sync: case jno: case amSync: case undertone: case stack:
            return -1;
        default:
            return 1;
    }
}

// Only these take the vintage drift, pulse-width wander and colour.
inline bool isAnalogue (int id) noexcept { return id == sine || id == tri || id == saw || id == square || id == jno; }

// The waveforms whose state keeps a non-centre shape only with a flag ("shapedPw").
inline bool isShapedPulse (int id) noexcept { return id == 4 || id == 5 || id == 6 || id == 8 || id == 9; }
} // namespace SynthWaveforms
