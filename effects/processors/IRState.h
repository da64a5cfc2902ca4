#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One five-band EQ setting of the impulse-response effect (global or per slot).
struct IREqSettings
{
    float hpFreq = 20.0f, hpQ = 0.707f;
    float b1Freq = 200.0f, b1Gain = 0.0f, b1Q = 0.707f;
    float b2Freq = 1000.0f, b2Gain = 0.0f, b2Q = 0.707f;
    float b3Freq = 4000.0f, b3Gain = 0.0f, b3Q = 0.707f;
    float lpFreq = 20000.0f, lpQ = 0.707f;

    bool operator== (const IREqSettings& o) const noexcept;
    bool operator!= (const IREqSettings& o) const noexcept { return !(*this == o); }

    // A slot's "eq" object: "hpFreq", "hpQ", "b1Freq" ... "lpQ", each clamped into its range.
    static IREqSettings fromVar (const juce::var& v);
    juce::var toVar() const;
};

struct IRSlotState
{
    bool enabled = false;
    juce::String presetName; // a built-in impulse response
    juce::String irFilePath; // a user file
    float level = 1.0f;      // linear, 0..4
    float pan = 0.0f;
    bool phaseInvert = false;
    float delayMs = 0.0f;
    IREqSettings eq;

    // One element of the state's "slots" array.
    static IRSlotState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The "ir" effect's state record.
struct IRState
{
    static constexpr int slotCount = 4;

    bool enabled = true;
    std::array<IRSlotState, slotCount> slots;
    float mix = 1.0f;
    float level = 1.0f;
    IREqSettings eq;

    IRState();
    // Reads the four-slot form, or the older single-file form into slot 0.
    static IRState fromVar (const juce::var& v);
    juce::var toVar() const;
};
