#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad::Rack
{
// The frame every rack slot draws: the panel body, the slot-coloured title
// column, the selection outline and the muted dimming; with a divider the
// title column is split from the header at dividerTop.
void paintSlotFrame (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour slotColour, bool selected,
                     bool muted, int columnWidth, int dividerTop = -1);
} // namespace Virodad::Rack
