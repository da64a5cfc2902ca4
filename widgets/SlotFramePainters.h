#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One band of a slot's title column: a device may colour the column itself;
// the weight is the band's share of the column's height.
struct SlotColourStrip
{
    juce::Colour top, bottom;
    float weight = 1.0f;
};

// The painters every rack slot and editor panel shares. Message thread.

// A rounded area filled with a vertical gradient from top (at y1) to bottom
// (at y2); the two colours' midpoint when y1 and y2 meet. Nothing for an
// empty area.
void paintSlotGradientBand (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top,
                            juce::Colour bottom, float y1, float y2);

// The slot's title column: the device's strips when it gives some, else the
// one global colour, or in "Individual" mode a gradient from the accent down
// to the second colour (the accent darkened when that is transparent),
// lighter when selected.
void paintSlotTitleColumn (juce::Graphics& g, juce::Rectangle<float> column, juce::Colour accent, juce::Colour second,
                           bool selected, const std::vector<SlotColourStrip>& strips = {});

// The vertical title in the column, from top down to bottomMargin above the
// bounds' bottom, reading upwards.
void paintSlotTitle (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, int columnWidth,
                     int top, int bottomMargin);

// The frame every rack slot draws: the panel body, the slot-coloured title
// column (down to the second colour in "Individual" mode), the selection
// outline and the muted dimming.
void paintSlotFrame (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour slotColour, bool selected,
                     bool muted, int columnWidth, juce::Colour second, const std::vector<SlotColourStrip>& strips = {});
// The same with the header split from the body at dividerTop.
void paintSlotFrameWithDivider (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour slotColour,
                                bool selected, bool muted, int columnWidth, int dividerTop, juce::Colour second,
                                const std::vector<SlotColourStrip>& strips = {});
