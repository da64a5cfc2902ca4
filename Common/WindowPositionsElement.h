#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The "WindowPositions" element of the settings file: one "Window" child per
// remembered window, most recent first. The one reader and writer of it.
namespace Virodad
{
struct WindowPosition
{
    juce::String key;
    int x = 0, y = 0, w = 0, h = 0;
    bool parented = false;
};

constexpr int maxWindowPositions = 200;

// The root's "WindowPositions" children in document order, entries with an
// empty key or a size of 0 or less dropped, at most the first 200. Missing
// or malformed numbers read as 0.
std::vector<WindowPosition> readWindowPositions (const juce::XmlElement& windowPositions);

// Appends a "WindowPositions" element with the entries in the given order.
void writeWindowPositions (juce::XmlElement& root, const std::vector<WindowPosition>& positions);
} // namespace Virodad
