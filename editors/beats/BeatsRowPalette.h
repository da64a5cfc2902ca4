#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The twelve row colours of the beats editor, one table for the process;
// the shell replaces all twelve at once. Message thread only.
namespace BeatsRowPalette
{
std::array<juce::Colour, 12>& colours();
juce::Colour entry (int index);
// Each category text is numbered in the order it is first asked for;
// number n takes entry (7 n) mod 12.
juce::Colour colourForCategory (const juce::String& category);
// Forgets the numbers, as a fresh process starts (tests whose pictures must
// not depend on the kits earlier tests showed).
void forgetCategoriesForTesting();
// The colour of a row for a colour scheme: 0 the theme's category colour,
// 1 the row's palette entry, 2 the category's entry.
juce::Colour rowColour (int scheme, int row, const juce::String& category);
} // namespace BeatsRowPalette
