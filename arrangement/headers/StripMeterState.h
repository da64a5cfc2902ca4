#pragma once

// The two-channel level meter of a strip: peak ballistics per channel, a
// level (RMS or VU) per channel, and what was painted last, so a repaint
// happens only when the display would change. Message thread.

#include "theme/PeakMeter.h"

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
struct StripMeterState
{
    PeakMeterBallistics left, right;
    float levelLeft = 0.0f, levelRight = 0.0f;
    float paintedPeak[2]{-200.0f, -200.0f};
    float paintedHold[2]{-200.0f, -200.0f};
    float paintedLevel[2]{0.0f, 0.0f};

    // True when a peak or held peak moved by 0.05 dB or more, or a level by 0.001.
    bool update (float peakLeft, float peakRight, float newLevelLeft, float newLevelRight, double nowMs);
    void paint (juce::Graphics& g, juce::Rectangle<int> area, int barWidth, int gap, bool showLevel, double nowMs);
};
} // namespace Virodad
