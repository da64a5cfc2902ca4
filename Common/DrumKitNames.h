#pragma once

#include <juce_core/juce_core.h>

// Kit names are shared by the store (projects) and the drum engine, so the
// table of renamed kits lives here, beside neither.
namespace DrumkitLibrary
{
// The current name of a drum kit that older projects knew under another
// name (compared exactly); any other name comes back unchanged.
juce::String currentKitName (const juce::String& kitName);
} // namespace DrumkitLibrary
