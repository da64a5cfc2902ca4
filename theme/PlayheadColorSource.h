#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// Which colour playhead lines take; the palette treats any other value as the theme's own.
enum class PlayheadColorSource : juce::int32
{
    theme = 0,
    primary = 1,
    secondary = 2,
    tertiary = 3,
    custom = 4 // the user's colour, unless it is fully transparent
};
} // namespace Virodad
