#pragma once

#include <juce_core/juce_core.h>

// How a built-in device's parameter is named and where its lane's fill
// starts, shared by the automation lists, lane editors and warnings.
namespace Virodad
{
// "attack_time" reads "Attack time", "cutoffHz" reads "Cutoff Hz".
juce::String automationParamDisplayName (const juce::String& id);

// The normalised position of 0 in [minimum, maximum]: 0 for a range that
// starts at or above 0 (or is empty), 1 for one that ends at or below 0.
float normalisedZeroOfRange (float minimum, float maximum) noexcept;
} // namespace Virodad
