#include "widgets/VisualizerPainters.h"
#include "widgets/CurvePaths.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace Virodad;

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& body)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    body (g);
    return image;
}

juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

TEST (MeterScales, FractionsOfTheTwoScales)
{
    EXPECT_FLOAT_EQ (vuFraction (1.0f), 48.0f / 54.0f);
    EXPECT_FLOAT_EQ (vuFraction (0.0f), 0.0f);
    EXPECT_NEAR (vuFraction (0.5f), (48.0f - 6.0206f) / 54.0f, 1e-4f);
    EXPECT_FLOAT_EQ (vuFraction (4.0f), 1.0f); // +12 dB is above the top
    EXPECT_FLOAT_EQ (loudnessFraction (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (loudnessFraction (-1.0f), 0.0f);
}

// 160 x 48 at the toolbar: margin (160 - 78) / 2 = 41, left bar x 41..64, right 75..98, scale from 103.
TEST (VuMeters, PeakAtZeroDbShowsBodyWarningBandAndClipLine)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    const auto image = paintInto (160, 48,
                                  [] (juce::Graphics& g) {
                                      paintVuMeters (g, {0, 0, 160, 48}, {1.0f, 1.0f, 0.5f, 0.5f});
                                  });
    // Peak fraction 0.889 -> 43 px, body 0.777 -> 37 px: band rows 5..10, clip line rows 5 and 6
    // (row 5 also carries the 0 dB scale line).
    EXPECT_EQ (argb (image, 50, 6), p.app.meters.clip.getARGB());
    const auto band = image.getPixelAt (50, 8);
    const auto expectedBand = p.app.meters.background.overlaidWith (p.app.meters.warning.withAlpha (0.92f));
    EXPECT_NEAR (band.getRed(), expectedBand.getRed(), 2);
    EXPECT_NEAR (band.getGreen(), expectedBand.getGreen(), 2);
    EXPECT_NEAR (band.getBlue(), expectedBand.getBlue(), 2);
    const auto body = image.getPixelAt (50, 30); // translucent primary over the meter background
    EXPECT_GT (body.getBlue(), p.app.meters.background.getBlue() + 40);
    EXPECT_EQ (image.getPixelAt (50, 2).getARGB(), p.app.meters.background.getARGB());
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("vuPeakFullAverageHalf.png")));
}

TEST (VuMeters, SilenceDrawsBackgroundsScaleAndThreeLabels)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    const auto image = paintInto (160, 48, [] (juce::Graphics& g) { paintVuMeters (g, {0, 0, 160, 48}, {}); });
    EXPECT_EQ (argb (image, 50, 30), p.app.meters.background.getARGB());
    // The 0 dB line at 48 - round(48 x 0.889) = 5 crosses both bars and the gap between them.
    EXPECT_NE (argb (image, 70, 5), 0u);
    // Labels: rows around the 0, -12 and -24 lines have text pixels; none at -36 (y = 37).
    auto inkNear = [&image] (int y)
    {
        int ink = 0;
        for (int x = 103; x < 119; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                if (y + dy >= 0 && y + dy < 48 && image.getPixelAt (x, y + dy).getAlpha() > 60)
                    ++ink;
        return ink;
    };
    EXPECT_GT (inkNear (5), 0);
    EXPECT_GT (inkNear (16), 0);
    EXPECT_GT (inkNear (27), 0);
    EXPECT_EQ (inkNear (37), 0);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("vuSilence.png")));
}

TEST (LoudnessBars, FillToTheAverageOnly)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    const auto image = paintInto (160, 48,
                                  [] (juce::Graphics& g) {
                                      paintLoudnessBars (g, {0, 0, 160, 48}, {1.0f, 1.0f, 0.1f, 0.0f});
                                  });
    // Margin 40, left bar 40..63: -20 dB is 0.6 -> 29 px filled from the bottom.
    EXPECT_NE (argb (image, 50, 40), p.app.meters.background.getARGB());
    EXPECT_EQ (argb (image, 50, 10), p.app.meters.background.getARGB());
    EXPECT_EQ (argb (image, 88, 40), p.app.meters.background.getARGB()); // the silent right bar
}

TEST (OutputWaveform, TooSmallAreasDrawNothingAndTheRingWraps)
{
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    left[511] = 1.0f;
    const auto empty = paintInto (8, 8,
                                  [&] (juce::Graphics& g) {
                                      paintOutputWaveform (g, {0, 0, 1, 8}, left.data(), right.data(), 0);
                                  });
    EXPECT_EQ (VirodadTest::differingPixels (empty, juce::Image (juce::Image::ARGB, 8, 8, true)), 0);
    // A negative write index wraps: column 0 reads sample 511, at the top of the 100 px area.
    const auto image = paintInto (64, 100,
                                  [&] (juce::Graphics& g) {
                                      paintOutputWaveform (g, {0, 0, 64, 100}, left.data(), right.data(), -1);
                                  });
    int topInk = 0;
    for (int y = 0; y < 10; ++y)
        topInk += image.getPixelAt (0, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (topInk, 0);
}

TEST (OutputSpectrum, GridLinesFollowTheSampleRate)
{
    ThemePalette::resetToDefaultsForTesting();
    std::vector<float> levels (48, 0.0f);
    // 8 kHz: top 4 kHz, lines at 100 and 1000 Hz only.
    const auto image = paintInto (200, 40,
                                  [&] (juce::Graphics& g) {
                                      paintOutputSpectrum (g, {0, 0, 200, 40}, levels.data(), 8000.0);
                                  });
    const int at100 = juce::roundToInt (std::log (5.0) / std::log (200.0) * 200.0);
    const int at1000 = juce::roundToInt (std::log (50.0) / std::log (200.0) * 200.0);
    EXPECT_GT (image.getPixelAt (at100, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (at1000, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (at1000 + 30, 10).getAlpha(), 0);
}

// The curve starts with a segment shaped by its first point: with only the
// first band full on 4700 x 200 (points 100 px apart) it runs straight from
// the top-left corner to half height at x 50, where a first bend shaped by
// the second point would lie 7 px higher.
TEST (OutputSpectrum, TheFirstPointShapesTheFirstSegment)
{
    ThemePalette::resetToDefaultsForTesting();
    std::vector<float> levels (48, 0.0f);
    levels[0] = 1.0f;
    const auto image = paintInto (4700, 200,
                                  [&] (juce::Graphics& g) {
                                      paintOutputSpectrum (g, {0, 0, 4700, 200}, levels.data(), 48000.0);
                                  });
    EXPECT_EQ (image.getPixelAt (50, 96).getAlpha(), 0) << "above the curve";
    EXPECT_GT (image.getPixelAt (50, 104).getAlpha(), 0) << "below the curve";
    EXPECT_EQ (image.getPixelAt (25, 46).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (25, 54).getAlpha(), 0);
}

TEST (ReverbModeCurves, HoldOfOneIsTreatedAsAlmostOne)
{
    ReverbModeView held;
    held.mode = 0;
    held.size = 0.0f;
    held.hold = 1.0f;
    ReverbModeView nearly = held;
    nearly.hold = 0.999f;
    EXPECT_FLOAT_EQ (reverbDisplaySpan (held), reverbDisplaySpan (nearly));
    EXPECT_TRUE (std::isfinite (reverbDisplaySpan (held)));
    ReverbModeView small;
    small.mode = 2;
    small.size = 0.0f;
    EXPECT_FLOAT_EQ (reverbDisplaySpan (small), 0.5f); // 0.3 x 1.25 is under the minimum
    EXPECT_STREQ (reverbModeInfo (42).name, "Expanse");
    EXPECT_STREQ (reverbModeInfo (-3).name, "Hall");
}

// A 2 s Hall tail over 2.5 s on 100 x 60: -60 dB at the bottom, so half-way
// (1.25 s, -37.5 dB) the curve is 37.5 px down; under it the colour at the
// fill opacity, above it nothing; the Gated mode cuts the tail at 0.55 x its decay.
TEST (ReverbModeCurves, OneTailFallsLinearlyInDecibelsAndFillsBelow)
{
    ReverbModeView hall;
    hall.mode = 0;
    hall.hold = 0.0f;
    const auto colour = juce::Colour (0xff40a0ff);
    const auto image =
        paintInto (100, 60,
                   [&] (juce::Graphics& g) {
                       reverbModeDecayCurve (g, {0.0f, 0.0f, 100.0f, 60.0f}, 2.5f, 100, 2.0f, colour, 0.22f, hall);
                   });
    EXPECT_NEAR (image.getPixelAt (50, 50).getAlpha(), 0.22f * 255.0f, 3.0f);
    EXPECT_EQ (image.getPixelAt (50, 30).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (50, 37).getAlpha(), image.getPixelAt (50, 50).getAlpha()) << "the outline";
    EXPECT_GT (image.getPixelAt (2, 3).getAlpha(), 0) << "0 dB at the top at t = 0";

    ReverbModeView gated = hall;
    gated.mode = 5;
    gated.size = 0.5f; // decay 1.3 s: the gate at 0.715 s, x 28.6
    const auto cut =
        paintInto (100, 60,
                   [&] (juce::Graphics& g) {
                       reverbModeDecayCurve (g, {0.0f, 0.0f, 100.0f, 60.0f}, 2.5f, 100, 1.3f, colour, 0.22f, gated);
                   });
    EXPECT_GT (cut.getPixelAt (20, 50).getAlpha(), 0);
    EXPECT_EQ (cut.getPixelAt (40, 50).getAlpha(), 0);
}

// A tail shorter than 0.1 s still falls to -60 dB at its own decay: 0.075 s
// over 0.5 s on 100 x 60 reaches the bottom at x 15, so at x 17 nothing is
// filled 5 px above the bottom (a tail of 0.1 s would still be at -51 dB there).
TEST (ReverbModeCurves, AVeryShortTailReachesTheBottomAtItsOwnDecay)
{
    ReverbModeView room;
    room.mode = 2;
    room.size = 0.0f;
    room.hold = 0.0f;
    const auto colour = juce::Colour (0xff40a0ff);
    const auto image =
        paintInto (100, 60,
                   [&] (juce::Graphics& g) {
                       reverbModeDecayCurve (g, {0.0f, 0.0f, 100.0f, 60.0f}, 0.5f, 100, 0.075f, colour, 0.22f, room);
                   });
    EXPECT_GT (image.getPixelAt (5, 50).getAlpha(), 0) << "still falling";
    EXPECT_EQ (image.getPixelAt (17, 55).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 55).getAlpha(), 0);
}

TEST (ReverbModeCurves, GatedModeDrawsTheGateMarker)
{
    ThemePalette::resetToDefaultsForTesting();
    ReverbModeView v;
    v.mode = 5;
    v.size = 0.5f;
    v.damping = 0.5f;
    v.decayLabel = "RT60~1.3s";
    const juce::Rectangle<float> area (0, 0, 200, 60);
    const auto image = paintInto (200, 80, [&] (juce::Graphics& g) { paintReverbModeCurves (g, area, v); });
    const float T = 0.3f + 2.0f * 0.5f;
    const int gx = (int)(0.55f * T / reverbDisplaySpan (v) * 200.0f);
    const auto marker = image.getPixelAt (gx, 40);
    EXPECT_GT (marker.getAlpha(), 100);
    // After the gate every curve sits on the bottom edge: nothing above it right of the marker.
    EXPECT_EQ (image.getPixelAt (gx + 20, 30).getAlpha(), 0);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("reverbGated.png")));
}

// The short strokes of the line style are 1.2 px wide: on 400 x 400 with a
// fast-fading ribbon, the last stroke (x 0.80 w .. 0.86 w, alpha 0.14) is
// alone in the rows 0.28 h .. 0.40 h, where its ink per row is its width.
TEST (Reverb2Ribbon, TheLineStylesStrokesAreOnePointTwoWide)
{
    ThemePalette::resetToDefaultsForTesting();
    Reverb2View v;
    v.decay = 0.0f;
    v.damping = 1.0f;
    v.amplitude = 1.0f;
    v.ringStyle = false;
    const auto image = paintInto (400, 400, [&] (juce::Graphics& g) { paintReverb2Ribbon (g, {0, 0, 400, 400}, v); });
    double ink = 0.0;
    int rows = 0;
    for (int y = 112; y < 160; ++y, ++rows)
        for (int x = 300; x < 380; ++x)
            ink += image.getPixelAt (x, y).getFloatAlpha();
    const double perRow = ink / rows;
    const double slant = std::hypot (24.0, 152.0) / 152.0; // a row cuts the stroke a little wider
    EXPECT_NEAR (perRow, 0.14 * 1.2 * slant, 0.14 * 0.04);
}

// The curves have the glow stroke's round ends: at the area's left edge the
// widest stroke (2 px) reaches a pixel past it, where the ribbon's fill ends.
TEST (Reverb2Ribbon, TheCurvesEndRound)
{
    ThemePalette::resetToDefaultsForTesting();
    Reverb2View v;
    const auto image = paintInto (220, 120, [&] (juce::Graphics& g) { paintReverb2Ribbon (g, {10, 10, 200, 100}, v); });
    float past = 0.0f;
    for (int y = 0; y < 120; ++y)
        past = juce::jmax (past, image.getPixelAt (9, y).getFloatAlpha());
    EXPECT_GT (past, 0.02f);
}

TEST (Bitcrusher, ZeroBitsUseOneLevelAndFullNoiseScale)
{
    float m = 0, q = 0;
    bitcrusherLevels (0.0f, m, q);
    EXPECT_EQ (m, 1.0f);
    EXPECT_EQ (q, 1.0f);
    bitcrusherLevels (std::numeric_limits<float>::quiet_NaN(), m, q);
    EXPECT_EQ (m, 32768.0f);
    EXPECT_FLOAT_EQ (q, 1.0f / 12.0f);
    bitcrusherLevels (24.0f, m, q);
    EXPECT_EQ (m, 32768.0f);
    bitcrusherLevels (4.0f, m, q);
    EXPECT_EQ (m, 8.0f);
    EXPECT_FLOAT_EQ (q, 0.125f);

    ThemePalette::resetToDefaultsForTesting();
    BitcrusherView v;
    v.bits = 0.0f;
    v.rate = 4000.0f;
    v.label = "0 bit";
    const auto image = paintInto (160, 60,
                                  [&] (juce::Graphics& g) {
                                      paintBitcrusherDisplay (g, {0, 0, 160, 60}, 30.0f, v);
                                  });
    // One level: every step sits at +-0.5 x 0.38 x 60 = 11.4 px from the centre line, or on it.
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("bitcrusherZeroBits.png")));
}

TEST (CurvePaths, ClosingAlongTheBottomAddsTheTwoCorners)
{
    juce::Path curve;
    curve.startNewSubPath (0, 5);
    curve.lineTo (10, 2);
    const auto shape = closePathAlongBottom (curve, {0, 0, 10, 10});
    EXPECT_TRUE (shape.contains (5, 8));
    EXPECT_FALSE (shape.contains (5, 1));
    EXPECT_EQ (shape.getBounds(), juce::Rectangle<float> (0, 2, 10, 8));
}
} // namespace
