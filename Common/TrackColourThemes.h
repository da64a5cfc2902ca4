#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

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
} // namespace Virodad
