#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VirodadTest
{
// A mouse event on a component from the main mouse source, for calling its
// handlers directly.
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                      int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position,
                             now, clicks, false);
}

// A drag event: the pointer at `position`, pressed at `down`.
inline juce::MouseEvent dragEventOn (juce::Component& c, juce::Point<float> down, juce::Point<float> position,
                                     juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                             1, false);
}
} // namespace VirodadTest
