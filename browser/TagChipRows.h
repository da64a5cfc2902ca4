#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Virodad
{
// Where a row of tag chips goes: chips 20 high, 5 apart, wrapping onto
// lines 25 apart, none below the pane's bottom margin of 10 pixels; a tag
// wider than the area gets a chip as wide as the area. Pure, any thread.
struct TagChipLayout
{
    std::vector<juce::Rectangle<int>> chips; // one per tag drawn, in order
    int usedHeight = 0;                      // what the rows take off the area's top
};

TagChipLayout layoutTagChips (const juce::StringArray& tags, int count, const juce::Font& font,
                              juce::Rectangle<int> area, int paneHeight);

// The width of the text in the font, rounded up.
int chipTextWidth (const juce::Font& font, const juce::String& text);

// A rounded chip in c: a faint contrasting outline and centred text,
// shortened with an ellipsis. Message thread (it paints).
void drawPresetChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour c,
                     const juce::Font& font);
} // namespace Virodad
