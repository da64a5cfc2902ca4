#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// A clickable area inside a painted view (a title's spot, the filter view's
// spot): hit test, hover and press flags, a hover tip and the click action.
struct ClickableSpot
{
    juce::Rectangle<float> area;
    bool hovered = false, pressed = false;
    juce::String hoverTip;
    std::function<void()> onClick;

    bool hitTest (juce::Point<float> p) const noexcept { return area.contains (p); }
};
} // namespace Virodad
