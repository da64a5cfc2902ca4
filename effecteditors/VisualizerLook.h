#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one look of the small effect views: a themed panel inset 1 px, a plot
// area inset 4 px sideways and 5 px vertically, dark grid lines with a
// brighter centre line, 8 px grey labels shown only above a minimum plot
// size, and the accent curve greyed toward small amounts.
namespace VisualizerLook
{
inline const juce::Colour gridColour{0xff252528};
inline const juce::Colour labelColour{0xff606066};
constexpr float labelHeight = 8.0f;

// Fills the background; returns the plot area (empty below 12 x 12 px).
juce::Rectangle<float> paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds);
bool showsLabels (juce::Rectangle<float> plot) noexcept; // from 62 x 46 px
void verticalLine (juce::Graphics& g, float x, juce::Rectangle<float> plot);
void horizontalLine (juce::Graphics& g, float y, juce::Rectangle<float> plot, bool centre = false);
// "accent"/"primary" with its saturation scaled by clamp(amount)·0.8 + 0.2.
juce::Colour amountColour (float amount);
// The fill between the curve and the level, then the glowing curve.
void drawCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& fill, juce::Rectangle<float> plot,
                float levelY, juce::Colour colour);
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j);
} // namespace VisualizerLook
