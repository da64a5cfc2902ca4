#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// Structural comparison of two JSON values: arrays element by element, objects
// by property names and values in the same order, both void equal, anything
// else with juce::var's own equality. Shared arrays and objects are equal at once.
bool varDeepEquals (const juce::var& a, const juce::var& b);
} // namespace Virodad
