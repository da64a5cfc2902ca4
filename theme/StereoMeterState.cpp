/*
 * Feeds two peak meters, reports whether the picture moved, and draws them side by side. update
 * must run before a draw for new levels to show; the draw reads the state at its own time, so bars
 * go on falling between updates.
 */
#include "theme/StereoMeterState.h"

#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

bool StereoMeterState::update (std::pair<float, float> level, std::pair<float, float> secondary, double nowMs)
{
    auto clean = [] (float v) { return std::isfinite (v) && v > 0.0f ? v : 0.0f; };
    const float oldLeft = secondaryLeft, oldRight = secondaryRight;
    secondaryLeft = clean (secondary.first);
    secondaryRight = clean (secondary.second);
    // An infinite level would pass the meter's own test for positive input and leave a peak that
    // never falls, so it is fed as 0.
    left.update (std::isfinite (level.first) ? level.first : 0.0f, nowMs);
    right.update (std::isfinite (level.second) ? level.second : 0.0f, nowMs);
    const float decayedLeft = left.decayedPeakDb (nowMs), decayedRight = right.decayedPeakDb (nowMs);
    const float heldLeft = left.heldPeakDb (nowMs), heldRight = right.heldPeakDb (nowMs);
    auto movedDb = [] (float a, float b) { return std::abs (a - b) >= 0.05f; };
    const bool changed = movedDb (decayedLeft, lastDecayedLeftDb) || movedDb (decayedRight, lastDecayedRightDb)
                         || movedDb (heldLeft, lastHeldLeftDb) || movedDb (heldRight, lastHeldRightDb)
                         || std::abs (secondaryLeft - oldLeft) >= 0.001f || std::abs (secondaryRight - oldRight) >= 0.001f;
    // Stored on every call, so the next call compares with this one whatever was returned.
    lastDecayedLeftDb = decayedLeft;
    lastDecayedRightDb = decayedRight;
    lastHeldLeftDb = heldLeft;
    lastHeldRightDb = heldRight;
    return changed;
}

void drawStereoPeakMeter (juce::Graphics& g, juce::Rectangle<int> area, const StereoMeterState& state, int barWidth, int gap,
                      bool showExtras, double nowMs)
{
    if (area.isEmpty() || barWidth <= 0)
        return;
    MeterBarStyle style;
    // Mode 0 selects the green, yellow and red gradient.
    style.accentMode = 0;
    style.backgroundColour = ThemePalette::instance().app.tracks.infoBg.darker (0.7f);
    style.horizontalInset = 1;
    style.peakHoldColour = juce::Colour (0xff6b6b6b);
    // Linear to dB: 0.1 gives -20. silenceDb makes the bar draw no fainter part.
    auto extra = [showExtras] (float v)
    { return showExtras && v > 0.0f ? std::max (PeakMeterBallistics::silenceDb, 20.0f * std::log10 (v)) : PeakMeterBallistics::silenceDb; };
    drawPeakMeterBar (g, {area.getX(), area.getY(), barWidth, area.getHeight()}, state.left.decayedPeakDb (nowMs),
                      extra (state.secondaryLeft), state.left.heldPeakDb (nowMs), style);
    // With the area at x = 10, a bar width of 6 and a gap of 2, this bar starts at 18. The area's
    // width does not limit it.
    drawPeakMeterBar (g, {area.getX() + barWidth + gap, area.getY(), barWidth, area.getHeight()},
                      state.right.decayedPeakDb (nowMs), extra (state.secondaryRight), state.right.heldPeakDb (nowMs), style);
}
