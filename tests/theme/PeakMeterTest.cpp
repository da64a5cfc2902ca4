/*
 * Checks the meter's timing rules with explicit millisecond times, then the bar drawing by reading
 * single pixels. The ballistics tests feed linear peaks through update and ask decayedPeakDb and
 * heldPeakDb for the level at a chosen time, so no clock or waiting is involved. Both answers use
 * -200 dB for "nothing to show". The bar tests pass dB values straight to drawPeakMeterBar, where
 * 72 dB span the bar's height.
 */
#include "theme/PeakMeter.h"

#include <gtest/gtest.h>

namespace
{
// Turns decibels into the linear gain that update takes: -20 gives 0.1 and -6 gives about 0.501.
float db (float x)
{
    return std::pow (10.0f, x / 20.0f);
}

TEST (PeakMeterBallistics, HoldsFiftyMillisecondsThenFallsThirtyDbPerSecond)
{
    PeakMeterBallistics m;
    const double t = 1000.0;
    m.update (db (-6.0f), t);
    EXPECT_NEAR (m.decayedPeakDb (t + 50.0), -6.0f, 1e-4f);
    EXPECT_NEAR (m.decayedPeakDb (t + 150.0), -9.0f, 1e-4f);
    // The fall starts 50 ms after the peak, so 2199 ms of falling take off 65.97 dB. One
    // millisecond later the level would be exactly -72, which already reads as -200.
    EXPECT_NEAR (m.decayedPeakDb (t + 2249.0), -71.97f, 1e-3f);
    EXPECT_EQ (m.decayedPeakDb (t + 2250.0), -200.0f);
    EXPECT_FALSE (m.clipped);

    // The peak-hold line: 1.5 s below 0 dB.
    EXPECT_NEAR (m.heldPeakDb (t + 1500.0), -6.0f, 1e-4f);
    EXPECT_EQ (m.heldPeakDb (t + 1500.5), -200.0f);
}

TEST (PeakMeterBallistics, SilenceNaNAndClipping)
{
    PeakMeterBallistics m;
    m.update (db (-12.0f), 0.0);
    m.update (0.0f, 100.0);
    m.update (-0.5f, 100.0);
    m.update (std::numeric_limits<float>::quiet_NaN(), 100.0);
    // The three updates at 100 ms bring no new level, so the -12 peak has been falling for 50 ms,
    // which is 1.5 dB.
    EXPECT_NEAR (m.decayedPeakDb (100.0), -12.0f - 1.5f, 1e-4f); // still falling from -12
    EXPECT_FALSE (m.clipped);

    m.update (1.0f, 200.0);
    EXPECT_TRUE (m.clipped);
    EXPECT_EQ (m.decayedPeakDb (200.0), 0.0f);
    // A clipped peak is held for 5000 ms instead of 1500, and the end point still counts as held.
    EXPECT_EQ (m.heldPeakDb (5200.0), 0.0f);
    EXPECT_EQ (m.heldPeakDb (5200.5), -200.0f);
    m.update (0.0f, 6000.0);
    EXPECT_TRUE (m.clipped); // sticky
}

TEST (PeakMeterBallistics, HoldRules)
{
    PeakMeterBallistics m;
    m.update (db (-72.5f), 0.0);
    EXPECT_EQ (m.heldPeakDb (0.0), -200.0f); // -72 and below never hold

    m.update (db (-10.0f), 0.0);
    m.update (db (-10.0f), 1000.0); // equal restarts the hold
    // This is 1400 ms after the repeat but 2400 ms after the first peak, so the value is still
    // there only because the repeat restarted the hold.
    EXPECT_NEAR (m.heldPeakDb (2400.0), -10.0f, 1e-4f);
    m.update (db (-20.0f), 2000.0); // lower during the hold: ignored
    EXPECT_NEAR (m.heldPeakDb (2000.0), -10.0f, 1e-4f);
    m.update (db (-30.0f), 2600.0); // after the hold: taken though lower
    EXPECT_NEAR (m.heldPeakDb (2600.0), -30.0f, 1e-4f);
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

TEST (MeterBar, DrawsBackgroundFillAndPeakLine)
{
    juce::Image image (juce::Image::ARGB, 9, 72, true);
    MeterBarStyle style;
    style.widthFraction = 0.5f; // 4.5 rounds up to 5, moved right by 2
    {
        juce::Graphics g (image);
        // -36 dB is half of the 72 dB range, so rows 36 to 71 are filled, in columns 2 to 6.
        drawPeakMeterBar (g, {0, 0, 9, 72}, -36.0f, -200.0f, 0.0f, style);
    }
    EXPECT_EQ (pixel (image, 0, 60), style.backgroundColour);
    EXPECT_EQ (pixel (image, 1, 60), style.backgroundColour);
    EXPECT_NE (pixel (image, 2, 60), style.backgroundColour);
    EXPECT_NE (pixel (image, 6, 60), style.backgroundColour);
    EXPECT_EQ (pixel (image, 7, 60), style.backgroundColour);
    EXPECT_EQ (pixel (image, 4, 35), style.backgroundColour); // above the fill (36 rows)
    EXPECT_NE (pixel (image, 4, 36), style.backgroundColour);
    // A held peak at 0 dB: three red rows at the very top.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ (pixel (image, 4, y), juce::Colour (0xffd64040)) << y;
    EXPECT_EQ (pixel (image, 4, 3), style.backgroundColour);
}

TEST (MeterBar, QuietLevelDrawsOnlyBackgroundAndAOnePixelLineAtTheBottom)
{
    juce::Image image (juce::Image::ARGB, 4, 72, true);
    MeterBarStyle style;
    style.peakHoldColour = juce::Colour (0xff00ff00);
    {
        juce::Graphics g (image);
        // -80 lies below the range, so nothing is filled; -71 is one row above the floor and lands
        // on row 71.
        drawPeakMeterBar (g, {0, 0, 4, 72}, -80.0f, -200.0f, -71.0f, style);
    }
    EXPECT_EQ (pixel (image, 1, 71), juce::Colour (0xff00ff00));
    EXPECT_EQ (pixel (image, 1, 70), style.backgroundColour);
    EXPECT_EQ (pixel (image, 1, 10), style.backgroundColour);
}

TEST (MeterBar, AccentGradientTurnsRedAboveMinusThree)
{
    MeterBarStyle style;
    const juce::Rectangle<float> bar (0, 0, 4, 100);
    EXPECT_EQ (makeMeterGradient (style, bar, -2.9f).getColourAtPosition (1.0), juce::Colour (0xffff6b6b));
    // The limit is exclusive: -3.0 itself keeps the accent colour at the end of the gradient.
    EXPECT_NE (makeMeterGradient (style, bar, -3.0f).getColourAtPosition (1.0), juce::Colour (0xffff6b6b));
    style.accentMode = 0;
    const auto classic = makeMeterGradient (style, bar, -20.0f);
    EXPECT_EQ (classic.getColourAtPosition (0.0), juce::Colour (0xff00cc44));
    EXPECT_EQ (classic.getColourAtPosition (0.9), juce::Colour (0xffcccc00));
    EXPECT_EQ (classic.getColourAtPosition (1.0), juce::Colour (0xffcc0000));
}
} // namespace
