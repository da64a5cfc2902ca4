#pragma once

#include "Common/PluginFormatName.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// Names compared case-insensitively with digit runs by value ("Pad 2" before "Pad 10").
int compareNamesNaturally (const juce::String& a, const juce::String& b);
} // namespace Virodad
