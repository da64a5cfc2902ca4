#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The current name of a drum kit that older projects knew under another
// name; any other name comes back unchanged.
juce::String canonicalDrumKitName (const juce::String& kitName);
} // namespace Virodad
