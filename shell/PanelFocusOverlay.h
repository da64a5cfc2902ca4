#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace Virodad
{
// What the window draws over its three work panels: the panels the user is
// not working in dimmed, a thin outline round the one they are; floating
// panels over them (and a 1-px rim) are left alone.
struct PanelFocusOverlay
{
    std::array<juce::Rectangle<int>, 3> panels; // tracks, browser, bottom; empty while hidden
    int activePanel = 0;
    int dimPercent = 0; // above 50 counts as 50
    juce::Colour outline;
    std::vector<juce::Rectangle<int>> floating;
};

void paintPanelFocusOverlay (juce::Graphics& g, const PanelFocusOverlay& overlay);
} // namespace Virodad
