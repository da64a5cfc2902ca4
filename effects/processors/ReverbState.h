#pragma once

#include <juce_core/juce_core.h>

// The "reverb" effect's state record. Every float is a 0..1 control.
struct ReverbState
{
    static constexpr int modeCount = 10;

    bool enabled = true;
    int mode = 0;
    float roomSize = 0.5f;
    float damping = 0.5f;
    float wet = 0.33f;
    float dry = 1.0f;
    float width = 1.0f;
    float freeze = 0.0f;
    float shimmerAmount = 0.5f;
    float warp = 0.5f;
    juce::String presetName;

    void limit() noexcept;
    // A state without "stateVersion" in the plate, spring, modulated hall or
    // shimmer mode has its room size converted from the older law.
    static ReverbState fromVar (const juce::var& v);
    juce::var toVar() const;
    // The modes' names, as the editor lists them; modeName clamps to 0..modeCount - 1.
    static const char* modeName (int mode) noexcept;
    static juce::StringArray modeNames();
};
