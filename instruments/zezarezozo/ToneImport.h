#pragma once

#include "instruments/zezarezozo/ToneSysEx.h"

#include <juce_core/juce_core.h>

namespace Virodad::ZezarEzozo
{
constexpr const char* presetId = "verezureviv";

struct ImportResult
{
    int count = 0;
    juce::String category;
    juce::String firstPresetName;
    juce::String error;
};

// The preset state of one tone (format 2), without the preset header.
juce::var makeToneState (const Tone& tone, const juce::String& name);
// A tone label made safe as a file name; possibly empty.
juce::String sanitisePresetName (const juce::String& text);
} // namespace Virodad::ZezarEzozo
