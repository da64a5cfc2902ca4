#pragma once

#include "theme/ThemePalette.h"

// The current theme's rack colours: its "top", "bottom" and "titleBar" keys.
// Message thread, like the palette.
inline juce::Colour rackTopColour()
{
    return ThemePalette::instance().rack.top;
}

inline juce::Colour rackBottomColour()
{
    return ThemePalette::instance().rack.bottom;
}

inline juce::Colour rackTitleBarColour()
{
    return ThemePalette::instance().rack.titleBar;
}
