#pragma once

#include <juce_core/juce_core.h>

// The arpeggiator's settings.
struct ArpeggiatorMidiState
{
    int mode = 0;          // 0 "Up", 1 "Down", 2 "Up & Down", 3 "Random"
    float rateMs = 150.0f; // step length without tempo sync, 10..1000
    bool tempoSync = true;
    int syncDivision = 3; // index into arpSyncDivisions
    int octaveRange = 2;  // 1..4
    int groove = 0;       // 0 none, 1..36 a groove template

    static ArpeggiatorMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};
