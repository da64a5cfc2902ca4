#pragma once

#include <juce_core/juce_core.h>

// The Viber settings. A new processor syncs to the tempo; a stored state
// without "tempoSync" runs free.
struct UniVibeState
{
    bool enabled = true;
    int mode = 0; // 0 "Chorus", 1 "Vibrato"
    float speed = 3.0f;
    float depth = 0.7f;
    float intensity = 0.5f;
    float stereoWidth = 0.3f;
    float volume = 0.7f;
    float vintage = 0.0f;
    bool tempoSync = true;
    int syncDivision = 8;

    static UniVibeState fromVar (const juce::var& v);
    juce::var toVar() const;
};
