/*
 * Fits requested or remembered window sizes to a display with plain integer geometry, keeping no
 * state between calls. The display lookup yields the user area that both size functions take as
 * their limit; an empty area tells them that no limit is known.
 */
#include "app/MainWindowSize.h"

namespace Virodad
{
juce::Rectangle<int> mainWindowSize (int requestedWidth, int requestedHeight, juce::Rectangle<int> userArea)
{
    const int w = requestedWidth > 0 ? requestedWidth : 1400;
    const int h = requestedHeight > 0 ? requestedHeight : 1200;
    if (userArea.isEmpty())
        return {w, h};
    // The upper limit is applied last and wins over the minimum: on an area 700 wide, a request of
    // 500 is raised to 800, then cut to 700.
    return {juce::jmin (userArea.getWidth(), juce::jmax (w, 800)), juce::jmin (userArea.getHeight(), juce::jmax (h, 600))};
}

juce::Rectangle<int> mainWindowUserArea (const juce::Array<juce::Displays::Display>& displays,
                                         juce::Rectangle<int> windowBounds)
{
    const juce::Displays::Display* best = nullptr;
    const juce::Displays::Display* main = nullptr;
    int bestOverlap = 0;
    for (const auto& display : displays)
    {
        if (display.isMain && main == nullptr)
            main = &display;
        const auto overlap = display.totalArea.getIntersection (windowBounds);
        // Strictly greater, so a display without overlap is not picked here and the first of two
        // equal overlaps stays.
        if (const int area = overlap.getWidth() * overlap.getHeight(); area > bestOverlap)
        {
            bestOverlap = area;
            best = &display;
        }
    }
    if (best == nullptr)
        best = main != nullptr ? main : (displays.isEmpty() ? nullptr : &displays.getReference (0));
    return best != nullptr ? best->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> savedWindowSize (int savedWidth, int savedHeight, juce::Rectangle<int> userArea)
{
    // The saved size becomes its own limit, so 500 x 400 comes back unchanged: the 800 x 600 floor
    // is cut to the area too.
    if (userArea.isEmpty())
        userArea = {juce::jmax (1, savedWidth), juce::jmax (1, savedHeight)};
    const int aw = userArea.getWidth(), ah = userArea.getHeight();
    return {juce::jmax (juce::jmin (800, aw), juce::jmin (savedWidth, aw)),
            juce::jmax (juce::jmin (600, ah), juce::jmin (savedHeight, ah))};
}
} // namespace Virodad
