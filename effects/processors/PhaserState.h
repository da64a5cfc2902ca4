#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The Phaser/Flanger settings. A new processor syncs to the tempo; a stored
// state without "tempoSync" runs free.
struct PhaserState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> mode = 0; // 0 "Phaser", 1 "Flanger", 2 "Both"
    Virodad::RelaxedValue<float> rate = 0.5f;
    Virodad::RelaxedValue<float> depth = 0.5f;
    Virodad::RelaxedValue<float> feedback = 0.3f;
    Virodad::RelaxedValue<int> stages = 6; // 4, 6, 8 or 12
    Virodad::RelaxedValue<float> stereoWidth = 0.5f;
    Virodad::RelaxedValue<bool> tempoSync = true;
    Virodad::RelaxedValue<int> syncDivision = 8;

    static PhaserState fromVar (const juce::var& v);
    juce::var toVar() const;
};
