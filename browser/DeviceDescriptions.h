#pragma once

#include "Common/PluginFormatName.h"

#include <juce_core/juce_core.h>

namespace Virodad::Browser
{
// One or two sentences about a built-in device, by its type id without the
// "internal-..." prefix; empty for an id no table names. Any thread.
juce::String effectDescription (const juce::String& typeId);
juce::String instrumentDescription (const juce::String& typeId);
juce::String midiEffectDescription (const juce::String& typeId);

// The format word of a hosted device id: "AU", "VST3", "CLAP", "LV2", else "Plugin".
juce::String pluginFormatDisplayName (const juce::String& deviceId);
} // namespace Virodad::Browser
