#pragma once

#include <juce_core/juce_core.h>

// The Phaser/Flanger settings. A new processor syncs to the tempo; a stored
// state without "tempoSync" runs free.
struct PhaserState
{
    bool enabled = true;
    int mode = 0; // 0 "Phaser", 1 "Flanger", 2 "Both"
    float rate = 0.5f;
    float depth = 0.5f;
    float feedback = 0.3f;
    int stages = 6; // 4, 6, 8 or 12
    float stereoWidth = 0.5f;
    bool tempoSync = true;
    int syncDivision = 8;

    static PhaserState fromVar (const juce::var& v);
    juce::var toVar() const;
};
