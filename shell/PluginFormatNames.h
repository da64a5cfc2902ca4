#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// "AU", "VST3", "CLAP" or "LV2" for a plug-in identifier or path; empty otherwise.
juce::String pluginFormatNameForPath (const juce::String& pathOrIdentifier);

// Names compared case-insensitively with digit runs by value ("Pad 2" before "Pad 10").
int compareNamesNaturally (const juce::String& a, const juce::String& b);
} // namespace Virodad
