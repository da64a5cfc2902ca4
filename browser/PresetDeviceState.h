#pragma once

// The device part of a preset file: presets written with their modulators
// hold the device's state under "device"; older ones are the state itself.

#include <juce_core/juce_core.h>

namespace Virodad
{
juce::var presetStateForDevice (const juce::var& preset);
} // namespace Virodad
