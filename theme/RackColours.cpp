/*
 * Reads the rack colours from the current palette on each call, so the answers follow every theme
 * change.
 */
#include "theme/RackColours.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
juce::Colour rackTopColour()
{
    return ThemePalette::instance().rack.top;
}

juce::Colour rackBottomColour()
{
    return ThemePalette::instance().rack.bottom;
}

juce::Colour rackTitleBarColour()
{
    return ThemePalette::instance().rack.titleBar;
}
} // namespace Virodad
