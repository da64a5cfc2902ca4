#pragma once

// Where the modulator strip's eight slot buttons and the open slot's column
// sit in a host of a given height. Plain values, any thread.

#include <juce_graphics/juce_graphics.h>

namespace Virodad::Rack
{
struct ModulatorStripGeometry
{
    static constexpr int buttonSize = 32;
    static constexpr int slotCount = 8;

    // Host height and the x at which the strip starts.
    ModulatorStripGeometry (int hostHeight, int x0);

    int d = 0;   // usable height
    int gap = 3; // between buttons
    int x0 = 0;

    juce::Rectangle<int> stripBounds() const;
    int maximumScroll() const;
    int clampScroll (int offset) const;
    juce::Rectangle<int> buttonBounds (int slot, int scrollOffset) const;
    // -1 outside the strip or between buttons.
    int slotAt (juce::Point<int> p, int scrollOffset) const;
    // One button pitch per unit of wheel movement, clamped.
    int scrolledBy (int scrollOffset, float deltaY) const;
    // The settings column of an open slot of the given area width (100 or 220).
    juce::Rectangle<int> columnBounds (int hostHeight, int columnWidth) const;
};
} // namespace Virodad::Rack
