#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// "presetType" = "virodad/<type id>", "presetVersion" = 1, then the state's properties in order;
// a state that is not an object comes back unchanged.
juce::var buildPresetJson (const juce::String& typeId, const juce::var& state);
// The preset document as text over several lines (written with CR LF and no byte-order mark).
juce::String presetJsonText (const juce::var& document);
// Writes the document to <device folder>/<category>/<name>.json; empty on success, else the reason.
juce::String writePresetFile (const juce::String& deviceId, const juce::String& name, const juce::String& category,
                              const juce::var& state);
} // namespace Virodad
