#pragma once

#include <juce_core/juce_core.h>

// The "delay" effect's JSON state. "mix" is an older key, read only as the
// fallback of "echoVolume" and "dryWet" and written with the dryWet value.
struct DelayState
{
    bool enabled = true;
    float time = 500.0f;  // ms, left
    float timeR = 500.0f; // ms, right
    float echoVolume = 0.5f;
    float dryWet = 0.5f;
    float attack = 0.0f;  // ms
    float decay = 200.0f; // ms
    float sustain = 0.5f;
    float release = 1000.0f; // ms
    float tone = 1.0f;
    float drift = 0.0f;
    bool tempoSync = false;
    int syncDivision = 2; // 0..5: 4, 2, 1, 1/2, 1/4, 1/8 beats
    int syncDivisionR = 2;
    bool stereoLinked = true;
    juce::String presetName;

    static DelayState fromVar (const juce::var& v);
    juce::var toVar() const;
};
