#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
struct GoldenImageComparison
{
    bool comparable = false;
    bool match = false;
    int actualWidth = 0, actualHeight = 0;
    int goldenWidth = 0, goldenHeight = 0;
    juce::int64 differingPixels = 0;
    double differingPercentage = 0.0;
    int largestChannelDifference = 0;
    juce::String error;
};

// Paints the whole component into a new PNG file; false with the reason otherwise.
bool saveComponentSnapshotPng (juce::Component& component, const juce::File& target, juce::String& error);

// A pixel differs when one of its four channels (alpha too) differs by more than the tolerance.
GoldenImageComparison compareImageWithGolden (const juce::File& actual, const juce::File& golden, int channelTolerance,
                                              double maxDifferingPercentage);
} // namespace Virodad
