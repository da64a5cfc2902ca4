#pragma once

#include <juce_core/juce_core.h>

// The "eqcurve3" effect's state record: low shelf, bell and high shelf.
struct ThreeBandEQState
{
    bool enabled = true;
    float lowFreq = 200.0f, lowGain = 0.0f, lowQ = 0.707f;
    float midFreq = 1000.0f, midGain = 0.0f, midQ = 1.0f;
    float highFreq = 5000.0f, highGain = 0.0f, highQ = 0.707f;
    int vizExtraWidth = 0; // the editor's extra width in pixels

    void limit() noexcept;
    static ThreeBandEQState fromVar (const juce::var& v);
    juce::var toVar() const;
};
