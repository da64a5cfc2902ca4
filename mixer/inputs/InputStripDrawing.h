#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// An input's level meter (linear level and held peak) with its dB scale in
// the right 22 px when the area is at least 36 px wide.
void drawInputMeter (juce::Graphics& g, juce::Rectangle<int> area, float level, float held, juce::Colour barColour,
                     juce::Colour background);

// A vertical trim fader: groove, fill from the 0 dB line to the thumb, the
// 0 dB mark and a 16 px thumb.
void drawTrimFader (juce::Graphics& g, juce::Rectangle<int> area, float value, float minimum, float maximum,
                    juce::Colour fill, juce::Colour thumb);

// Held peak and level texts without the unit: "-inf" at silence; the level
// rounded to a whole dB. The trim with one decimal and a "+" when positive.
juce::String formatHeldPeak (float linear);
juce::String formatInputLevel (float linear);
juce::String formatTrim (float dB);
} // namespace Virodad
