#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace Virodad
{
// Writes a built-in instrument's factory presets into its "Factory" preset
// folder on first use, when the device has no preset folder at all: a folder
// the user already has (own presets, or factory ones deleted) is left as it
// is. A preset that cannot be written is logged and skipped; returns how many
// were written. Message thread.
int seedFactoryPresets (const juce::String& deviceId, const juce::Array<std::pair<juce::String, juce::var>>& presets);

// A fresh engine's state as the "Init" preset: the engine's defaults without
// its preset name (the bar names a loaded preset itself).
juce::var initPresetFromState (const juce::var& defaultState);
} // namespace Virodad
