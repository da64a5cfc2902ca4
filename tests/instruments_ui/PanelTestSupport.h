#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PanelTest
{
// The component and its children painted into an image of its size.
inline juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::File goldenFile (const char* name)
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/instruments_ui/golden").getChildFile (name);
}
} // namespace PanelTest
