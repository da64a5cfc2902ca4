#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The current theme's rack colours; the shell builds its rack style from them.
juce::Colour rackTopColour();
juce::Colour rackBottomColour();
juce::Colour rackTitleBarColour();
} // namespace Virodad
