#pragma once

#include "effects/dsp/MultibandDsp.h"

#include <juce_core/juce_core.h>

#include <array>

// The band parameters of the multiband compressor, in table order.
enum class MultibandParam
{
    low = 0,
    high,
    threshold,
    ratio,
    knee,
    attack,
    release,
    range,
    makeup,
    link
};

struct MultibandParamInfo
{
    const char* modulationName;
    const char* key;
    float minimum, maximum, defaultValue;
    bool logScale;
};

namespace MultibandParams
{
constexpr int count = 10;
const MultibandParamInfo& info (int index) noexcept;
float get (const MultibandBandState& band, int index) noexcept;
// Clamped to the parameter's range.
void set (MultibandBandState& band, int index, float value) noexcept;
// At least a third of an octave wide, low below high, within 20..20000 Hz.
void normaliseBandEdges (MultibandBandState& band) noexcept;
} // namespace MultibandParams

// The "multiband" effect's state record. The band record is the one the
// signal core reads.
struct MultibandState
{
    bool enabled = true;
    int numBands = 0;
    std::array<MultibandBandState, MultibandDspConfig::maxBands> bands{};
    int mode = 0; // never read from JSON
    juce::String presetName;
    int vizExtraWidth = 0;

    static MultibandState fromVar (const juce::var& v);
    juce::var toVar() const;
};
