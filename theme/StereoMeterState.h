#pragma once

#include "theme/PeakMeter.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>

// A stereo meter as a view keeps it between frames: both peak ballistics, the secondary (RMS or
// VU) pair, and the peaks it last reported, so the view knows whether its display changed.
// Message thread.
struct StereoMeterState
{
    PeakMeterBallistics left, right;
    float secondaryLeft = 0.0f, secondaryRight = 0.0f; // linear, 0 or more
    float lastDecayedLeftDb = PeakMeterBallistics::silenceDb, lastDecayedRightDb = PeakMeterBallistics::silenceDb;
    float lastHeldLeftDb = PeakMeterBallistics::silenceDb, lastHeldRightDb = PeakMeterBallistics::silenceDb;

    // Feeds both meters (levels that are not finite count as 0) and stores the secondary pair (not
    // finite or negative: 0). True when a decayed or held peak moved 0.05 dB or more, or a
    // secondary value 0.001 or more.
    bool update (std::pair<float, float> level, std::pair<float, float> secondary, double nowMs);
};

// The two bars of a stereo meter: the left one at the area's left edge, the
// right one barWidth + gap further, each barWidth wide and the area's height,
// from the current and held peaks at nowMs (and the secondary pair when
// showExtras). Nothing for an empty area or a bar width below 1.
void drawStereoPeakMeter (juce::Graphics& g, juce::Rectangle<int> area, const StereoMeterState& state, int barWidth, int gap,
                      bool showExtras, double nowMs);
