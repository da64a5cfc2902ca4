#pragma once

#include "store/DeviceSlotState.h"

#include <map>
#include <vector>

// The one application clipboard: copied clips (by reference) or device slots.
struct AppClipboard
{
    int kind = 0; // 0 none, 1 clips
    std::vector<juce::int64> clipReferences;
    double anchorBeat = 0.0;
    std::vector<VirodadStore::EffectSlotState> effectSlots;
    std::vector<VirodadStore::MidiEffectSlotState> midiEffectSlots;
    std::map<juce::int64, juce::int64> lookup;
    double secondBeat = 0.0;

    void clearAll();
    // Keeps the copied slots.
    void clearClipReferences();
};

AppClipboard& appClipboard();
