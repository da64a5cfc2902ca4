#pragma once

#include <juce_core/juce_core.h>

// The arrangement's background artwork: empty for the default, else the file
// name of an embedded image (the shell picks one per theme). Message thread.
namespace Virodad
{
// Only tests read it back: the painters resolve the stored name themselves.
const juce::String& backgroundArtworkName();
void setBackgroundArtworkName (const juce::String& name);

// The embedded resource identifier of the current name (case-insensitive
// match of its file name); empty for the default artwork. A name that matches
// nothing is logged once per change of the name.
juce::String resolveBackgroundArtwork();

// The name the shell sets for a theme: the Halloween artwork only for a
// theme named exactly "Halloween".
juce::String backgroundArtworkForTheme (const juce::String& themeName);
} // namespace Virodad
