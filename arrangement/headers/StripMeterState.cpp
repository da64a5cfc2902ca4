/*
 * Feeds the peak ballistics of two channels and decides whether the display has moved far enough
 * to be drawn again. The comparison is with the values the last paint stored, not with the last
 * update, so a slow drift adds up until it crosses a threshold.
 */
#include "arrangement/headers/StripMeterState.h"

#include <cmath>

namespace Virodad
{
bool StripMeterState::update (float peakLeft, float peakRight, float newLevelLeft, float newLevelRight, double nowMs)
{
    left.update (peakLeft, nowMs);
    right.update (peakRight, nowMs);
    levelLeft = newLevelLeft;
    levelRight = newLevelRight;
    const PeakMeterBallistics* b[2]{&left, &right};
    const float levels[2]{levelLeft, levelRight};
    bool changed = false;
    for (int c = 0; c < 2; ++c)
    {
        const float peak = b[c]->decayedPeakDb (nowMs);
        const float hold = b[c]->heldPeakDb (nowMs);
        // With a painted peak of -10.00 dB, -10.03 reports no change, but -10.06 two calls later
        // does.
        changed = changed || std::abs (peak - paintedPeak[c]) >= 0.05f || std::abs (hold - paintedHold[c]) >= 0.05f
                  || std::abs (levels[c] - paintedLevel[c]) >= 0.001f;
    }
    return changed;
}

void StripMeterState::paint (juce::Graphics& g, juce::Rectangle<int> area, int barWidth, int gap, bool showLevel,
                             double nowMs)
{
    const PeakMeterBallistics* b[2]{&left, &right};
    const float levels[2]{levelLeft, levelRight};
    MeterBarStyle style;
    for (int c = 0; c < 2; ++c)
    {
        const auto bar = juce::Rectangle<int> (area.getX() + c * (barWidth + gap), area.getY(), barWidth, area.getHeight());
        const float peak = b[c]->decayedPeakDb (nowMs);
        const float hold = b[c]->heldPeakDb (nowMs);
        // The level is a linear gain, so 0.5 gives about -6 dB; zero has no logarithm and takes
        // the -200 dB floor.
        const float levelDb = levels[c] > 0.0f ? 20.0f * std::log10 (levels[c]) : -200.0f;
        drawPeakMeterBar (g, bar, peak, showLevel ? levelDb : -200.0f, hold, style);
        paintedPeak[c] = peak;
        paintedHold[c] = hold;
        paintedLevel[c] = levels[c];
    }
}
} // namespace Virodad
