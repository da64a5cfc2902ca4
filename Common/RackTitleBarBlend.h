#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// The rack title bar that follows its gradient: 22 % of the way from the top
// colour towards the bottom one. Shared by the palette, the settings reader
// and the shell's colour overrides.
inline juce::Colour blendRackTitleBarColour (juce::Colour top, juce::Colour bottom)
{
    return top.interpolatedWith (bottom, 0.22f);
}
} // namespace Virodad
