#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// Keeps a floating panel inside its parent: its wanted size within its
// limits, and at least 120 px of its width and 70 px of its height inside.
// Nothing without a parent or while the parent has no size. Message thread.
void clampFloatingPanelBounds (juce::Component& panel, juce::Rectangle<int> wanted, juce::Point<int> minimumSize,
                               juce::Point<int> maximumSize);
} // namespace Virodad
