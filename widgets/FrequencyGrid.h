#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The filter views' logarithmic frequency axis: 20 Hz at the left edge,
// 20 kHz at the right.
float frequencyGridX (float left, float width, double frequencyHz);

// The labels under the grid: three when asked for compact labels or when
// the plot is narrower than 240 pixels, else eight.
juce::StringArray frequencyGridLabels (bool compactLabels, float plotWidth);

// Thin lines at 20..90, 200..900, 2k..9k Hz strictly between the two limits,
// stronger ones at 100, 1k and 10k, then the labels (each with the suffix)
// centred on their frequency in a box labelWidth x labelHeight whose top is one
// pixel below the plot; wholePixelLeft starts each box on the whole pixel at or
// left of x - labelWidth / 2. The labels take the caller's font.
void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour gridColour,
                        juce::Colour labelColour, double lowerHz, double upperHz, float labelHeight,
                        const juce::String& suffix, bool compactLabels, float labelWidth, bool wholePixelLeft = false);
} // namespace Virodad
