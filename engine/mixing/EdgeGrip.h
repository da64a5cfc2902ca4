#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The resize grip of a width-adjustable effect panel: 7 pixels wide, from 5
// inside the right edge to 2 beyond it, so it is easy to hit at the border.
inline juce::Rectangle<int> rightEdgeGripBounds (juce::Rectangle<int> bounds) noexcept
{
    return {bounds.getRight() - 5, bounds.getY(), 7, bounds.getHeight()};
}
} // namespace Virodad
