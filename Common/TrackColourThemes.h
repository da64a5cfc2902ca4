#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace Virodad
{
// The named track/mixer colour themes: their display names in list order
// (the preferences row's item ids count from 1 in this order), the stored
// value's normalisation and each theme's twelve track colours. Pure; any thread.
const juce::StringArray& trackColorThemeNames();

// A current identifier in any letter case, or one of an earlier theme set,
// gives the theme's display name; anything else "It's Logical".
juce::String normaliseTrackColorThemeName (const juce::String& stored);

// Twelve colours spread evenly along the theme's colour stops, first to last.
std::array<juce::Colour, 12> trackColorThemeColours (const juce::String& themeName);

// A stored colour text: "RRGGBB" (opaque) or "AARRGGBB", hex digits only;
// nothing for any other text.
std::optional<juce::Colour> colourFromHexText (const juce::String& text);
// A track's colour: its own text when that names one, else the palette's
// colour at max(index, 0) mod 12.
juce::Colour parseColourHex (const std::array<juce::Colour, 12>& palette, int index, const juce::String& text);
} // namespace Virodad
