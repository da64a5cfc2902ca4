#pragma once

#include <cstdint>

// The synth's settings. The engine keeps the modulatable floats twice (stored
// and live, SynthModulatedValues) and everything else once (SynthFixedSettings).
struct SynthOscillatorValues
{
    float pwm = 0.5f;
    float octave = 0.0f;
    float volume = 0.8f;
    float detune = 0.0f;
};

struct SynthModulatedValues
{
    SynthOscillatorValues osc[3] {{}, {0.5f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f, 0.0f}};
    float attack = 0.01f;
    float decay = 0.3f;
    float sustain = 0.7f;
    float release = 0.3f;
    float filterCutoff = 1000.0f;
    float filterResonance = 0.0f;
    float filterAttack = 0.01f;
    float filterDecay = 0.3f;
    float filterSustain = 0.5f;
    float filterRelease = 0.3f;
    float masterLevel = -1.9382f; // dB
    float filterEnvAmount = 0.0f;
    float portamentoTime = 0.0f;
    float unisonSpread = 0.0f;
    float filterKeyTrack = 0.0f;
    float modWheelAmount = 1.0f;
    float aftertouchAmount = 1.0f;
    float vintage = 0.0f;
    float filterDrive = 0.0f;
    float stereoWidth = 0.0f;
    float oscMorph = 0.0f;
};

struct SynthFixedSettings
{
    std::int32_t waveform[3] {1, 1, 1};
    std::int32_t unisonVoices = 1;
    std::int32_t filterKeyTrackRef = 24;
    std::int32_t pitchBendRange = 12;
    std::int32_t modWheelDest = 0;
    std::int32_t aftertouchDest = 1;
    std::int32_t oscMorphOn = 0;
    std::int32_t filterBypass = 0;
    std::int32_t filterEnvBypass = 0;
    std::int32_t ampEnvBypass = 0;
    std::int32_t pitchEnvBypass = 0;
    std::int32_t filterType = 0; // 0 low-pass, 1 band-pass, 2 high-pass, 3 notch
};

// Rows: velocity, key, mod wheel, aftertouch, pitch wheel. Columns: cutoff,
// resonance, pulse width, volume, pitch, morph/mix, vibrato, drive.
struct SynthModMatrix
{
    static constexpr int rows = 5;
    static constexpr int columns = 8;
    float amount[rows][columns] {};
    std::int32_t polarity[rows][columns] {};
};

namespace SynthModMatrixRules
{
// A mod-wheel or aftertouch row that no negative cell, no drive cell and at
// most one non-zero cell describes plays as its destination and amount.
inline bool isSimpleRow (const float* row) noexcept
{
    int nonZero = 0;
    for (int c = 0; c < SynthModMatrix::columns; ++c)
    {
        if (row[c] < 0.0f || (c == 7 && row[c] != 0.0f))
            return false;
        nonZero += row[c] != 0.0f ? 1 : 0;
    }
    return nonZero <= 1;
}

inline void applySimpleForm (float* row, int destination, float amount) noexcept
{
    if (!isSimpleRow (row))
        return;
    for (int c = 0; c < SynthModMatrix::columns; ++c)
        row[c] = c == destination ? amount : 0.0f;
}
} // namespace SynthModMatrixRules
