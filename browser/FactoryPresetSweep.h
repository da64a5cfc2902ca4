#pragma once

#include <juce_core/juce_core.h>

// The one-time sweep of pre-2.0 factory presets, safe to call at every start.
struct FactoryPresetSweepResult
{
    bool ran = false;
    int hashMatched = 0, factoryScope = 0, zezarEzozoMerged = 0, favoritesRemapped = 0;
    juce::StringArray messages;
};

// This build keeps no pre-2.0 presets to sweep, so the sweep never runs and
// leaves no marker behind: the real sweep still runs once when it arrives.
FactoryPresetSweepResult runFactoryPresetSweep();
