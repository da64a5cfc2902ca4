#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A viewport that never scrolls on the wheel itself: the event goes on to the
// parent, whose own rules scroll and zoom.
class WheelIgnoringViewport : public juce::Viewport
{
public:
    WheelIgnoringViewport() : juce::Viewport (juce::String()) {}

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        juce::Component::mouseWheelMove (e, wheel);
    }
};
