#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The fill shape under a curve: the path with lines to the area's bottom
// right and bottom left corners, closed.
juce::Path closePathAlongBottom (const juce::Path& path, juce::Rectangle<float> area);
} // namespace Virodad
