#pragma once

#include <juce_core/juce_core.h>

// The "tape" effect's state record. Types: 0 "Clean", 1 "Chrome", 2 "Ferric", 3 "Dictaphone".
struct TapeState
{
    bool enabled = true;
    float wow = 0.1f;
    float flutter = 0.15f;
    float drive = 0.2f;
    float noise = 0.05f;
    int type = 0;
    float tone = 0.0f;
    float age = 0.0f;
    juce::String presetName;

    static TapeState fromVar (const juce::var& v);
    juce::var toVar() const;
    static juce::StringArray typeNames();
};
