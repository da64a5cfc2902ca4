#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// A scale change of the harmony lane.
struct HarmonyScaleEvent
{
    double beat = 0.0;
    int root = 0; // 0..11
    juce::String scaleId;
};

// A chord of the harmony lane.
struct HarmonyChordEvent
{
    juce::int64 id = 0;
    double beat = 0.0;
    double length = 0.0; // in beats
    int root = 0;        // 0..11
    juce::String qualityId;
    int bass = -1; // -1 for none, else 0..11
    int inversion = 0;
};

// Beats and lengths compare within 0.0001; everything else exactly.
bool operator== (const HarmonyScaleEvent& a, const HarmonyScaleEvent& b);
bool operator== (const HarmonyChordEvent& a, const HarmonyChordEvent& b);
} // namespace Virodad
