#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The five-pointed star of the browser and the pickers, in the current
// colour: outer radius half the area's width, inner radius a quarter, the
// first point straight up. Filled, or outlined with a 1-px line.
void drawStarIcon (juce::Graphics& g, juce::Rectangle<int> area, bool filled);
} // namespace Virodad
