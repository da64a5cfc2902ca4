#pragma once

#include <juce_core/juce_core.h>

// The "limiter" effect's JSON state.
struct LimiterEffectState
{
    enum Mode
    {
        legacyOpto = 0,
        opto = 1,
        brickwallMode = 2
    };

    bool enabled = true; // stored only: switching off is the slot's business
    float threshold = 0.5f;
    float gain = 15.0f;
    float ceiling = 0.0f;
    bool brickwall = false;
    float lookaheadMs = 1.5f;
    float releaseMs = 100.0f;
    bool truePeak = true;
    int optoVersion = 2; // a state without the key is an older one: 1
    float colour = 0.5f;

    Mode mode() const noexcept { return brickwall ? brickwallMode : optoVersion == 1 ? legacyOpto : opto; }
    // Every field limited to its range, as reading does.
    LimiterEffectState limited() const noexcept;

    static LimiterEffectState fromVar (const juce::var& v);
    juce::var toVar() const;
};
