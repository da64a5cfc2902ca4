#pragma once

// The small rounded chord chips the harmony lane and the loop bar draw: their
// measuring and painting in the theme's primary accent. Message thread.

#include <juce_graphics/juce_graphics.h>

namespace Virodad::Harmony
{
struct ChipStyle
{
    float cornerRadius = 3.0f;
    juce::Font labelFont{12.0f};
    juce::Font detailFont{10.0f};
    int layout = 0; // 0 centred label with a right-aligned detail, else one left-aligned line
};

struct ChipLabel
{
    juce::String text, detail;
    int textWidth = 0, detailWidth = 0, combinedWidth = 0;
};

ChipLabel measureChip (const juce::String& text, const juce::String& detail, const ChipStyle& style);
void paintChipBackground (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipStyle& style, bool dimmed,
                          bool leftSeparator, bool rightSeparator);
void paintChipText (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipLabel& label, const ChipStyle& style,
                    bool dimmed, bool showDetail);
} // namespace Virodad::Harmony
