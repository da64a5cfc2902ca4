#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// "AU" for an identifier beginning with "AudioUnit:", else "VST3", "CLAP" or
// "LV2" by the path's ending (any case); empty for anything else.
juce::String pluginFormatNameForPath (const juce::String& pathOrIdentifier);
} // namespace Virodad
