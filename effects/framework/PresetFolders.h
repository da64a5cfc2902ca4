#pragma once

#include <juce_core/juce_core.h>

// Where device presets live: the user presets root (Documents, "Virodad",
// "Presets"; empty without a Documents folder) and a built-in device's own
// folder below it ("internal-" and the device's type id).
namespace Virodad
{
juce::File getPresetsRootFolder();
juce::File getInternalEffectPresetFolder (const juce::String& typeId);
} // namespace Virodad
