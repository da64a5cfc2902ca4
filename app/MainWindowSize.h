#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The main window's size: the request (1400 x 1200 when not given), at least
// 800 x 600, at most the display's user area.
juce::Rectangle<int> mainWindowSize (int requestedWidth, int requestedHeight, juce::Rectangle<int> userArea);

// The user area of the display the window's bounds overlap most, else of the
// main display; empty when no display is known.
juce::Rectangle<int> mainWindowUserArea (const juce::Array<juce::Displays::Display>& displays,
                                         juce::Rectangle<int> windowBounds);

// A saved window size at start-up: within the user area, at least 800 x 600 where it fits.
juce::Rectangle<int> savedWindowSize (int savedWidth, int savedHeight, juce::Rectangle<int> userArea);
} // namespace Virodad
