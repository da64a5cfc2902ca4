#pragma once

// Two image files compared pixel by pixel: a pixel differs when the largest of
// its four channel differences is above the tolerance. Only counters are kept.
#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
struct ImageComparison
{
    bool comparable = false;
    bool match = false;
    int actualWidth = 0, actualHeight = 0;
    int goldenWidth = 0, goldenHeight = 0;
    juce::int64 diffPixelCount = 0;
    double diffPixelPct = 0.0;
    int maxChannelDelta = 0;
    juce::String error; // why the two are not comparable
};

ImageComparison compareImageFiles (const juce::File& actual, const juce::File& golden, int channelTolerance,
                                   double maxDiffPixelPct);
ImageComparison compareImages (const juce::Image& actual, const juce::Image& golden, int channelTolerance,
                               double maxDiffPixelPct);

// In the reply's key order; "error" only when there is one.
juce::var imageComparisonToVar (const ImageComparison& comparison);
} // namespace Virodad
