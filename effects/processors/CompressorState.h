#pragma once

#include <juce_core/juce_core.h>

// The "compressor" effect's state record.
struct CompressorState
{
    enum Engine
    {
        legacyOpto = 0,
        opto = 1,
        vca = 2
    };

    bool enabled = true;
    int mode = 0; // 0 opto, 1 VCA
    float peakReduction = 0.45f;
    float gainDb = 10.0f;
    int optoVersion = 2; // 1 the legacy opto engine, 2 the current one
    float colour = 0.5f;
    float vcaColour = 0.0f;

    Engine engine() const noexcept { return mode >= 1 ? vca : (optoVersion == 1 ? legacyOpto : opto); }
    void limit() noexcept;
    // A stored state without "optoVersion" keeps the legacy opto engine.
    static CompressorState fromVar (const juce::var& v);
    juce::var toVar() const;
};
