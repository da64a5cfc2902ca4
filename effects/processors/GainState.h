#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The "gain" effect's state: one 64-bit word, handed to the audio thread whole.
struct GainState
{
    float gainDb = 0.0f;
    bool swapChannels = false;
    bool invertLeft = false;
    bool invertRight = false;
    bool blockDc = false;

    static GainState fromVar (const juce::var& v);
    juce::var toVar() const;

    uint64_t toWord() const noexcept;
    static GainState fromWord (uint64_t word) noexcept;
};

static_assert (sizeof (GainState) == sizeof (uint64_t));

// At or below -59.999 dB the gain is 0.
float gainStateDbToLinear (float db) noexcept;
