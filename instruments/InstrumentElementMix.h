#pragma once

#include "instruments/InstrumentEqSettings.h"

#include <juce_core/juce_core.h>

// The mix of one element of an instrument (a drum strip): gain, pan and a
// five-band EQ (high-pass, low-pass, three peaks), with its JSON form.
struct InstrumentElementMix
{
    float gain = 1.0f, pan = 0.0f;
    float eqHpFreq = 20.0f, eqHpQ = 0.707f, eqLpFreq = 20000.0f, eqLpQ = 0.707f;
    float eq1Freq = 200.0f, eq1Gain = 0.0f, eq1Q = 0.707f;
    float eq2Freq = 1000.0f, eq2Gain = 0.0f, eq2Q = 0.707f;
    float eq3Freq = 4000.0f, eq3Gain = 0.0f, eq3Q = 0.707f;
};

// Every field read with its default when the value is an object; no clamping.
InstrumentElementMix instrumentElementMixFromVar (const juce::var& value);
juce::var instrumentElementMixToVar (const InstrumentElementMix& mix);

// The element's EQ as the five-band record, and the record written back: only
// the thirteen EQ values change (the gain of the two filters is not kept).
InstrumentEqSettings eqSettingsOf (const InstrumentElementMix& mix);
void setEqFrom (InstrumentElementMix& mix, const InstrumentEqSettings& settings);
