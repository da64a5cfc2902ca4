#pragma once

// The swatches every track colour picker offers, and how a chosen colour is
// stored on a track. Pure.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace Virodad
{
// 24 fixed colours, then the theme's colours not already among them, in theme order.
std::vector<juce::Colour> buildTrackColourPalette (const juce::Colour themeColours[12]);

// A theme colour is kept as its index with no text; any other colour as
// index -1 and eight upper-case hex digits AARRGGBB.
struct StoredTrackColour
{
    int colorIndex = -1;
    juce::String customColor;
};
StoredTrackColour storedTrackColour (juce::Colour colour, const juce::Colour themeColours[12]);

// "RRGGBB" (opaque) or "AARRGGBB"; anything else gives nothing.
std::optional<juce::Colour> colourFromStoredHex (const juce::String& text);
} // namespace Virodad
