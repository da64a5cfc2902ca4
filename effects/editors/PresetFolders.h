#pragma once

#include <juce_core/juce_core.h>

// The user preset folder of a built-in device: Documents/Virodad/Presets/internal-<id> (not created).
juce::File getInternalEffectPresetFolder (const juce::String& deviceId);
