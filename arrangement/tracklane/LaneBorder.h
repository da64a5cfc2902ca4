#pragma once

#include <juce_graphics/juce_graphics.h>

// A rectangle's outline as Graphics::drawRect draws it, but only where the
// context can paint: a lane can be far wider than the renderer's fixed-point
// coordinates reach.
inline void drawVisibleBorder (juce::Graphics& g, juce::Rectangle<int> r, int thickness)
{
    const auto visible = g.getClipBounds().expanded (thickness);
    const auto edge = [&] (juce::Rectangle<int> e)
    {
        e = e.getIntersection (visible);
        if (! e.isEmpty())
            g.fillRect (e);
    };
    edge (r.withHeight (thickness));
    edge (r.withTop (r.getBottom() - thickness));
    const auto sides = r.withTrimmedTop (thickness).withTrimmedBottom (thickness);
    edge (sides.withWidth (thickness));
    edge (sides.withLeft (sides.getRight() - thickness));
}
