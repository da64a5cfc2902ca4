/*
 * Checks the sample editor's readout helpers by value: selection and cursor texts, fixed slice
 * positions, clip fade gains and the rectangle of a text badge. Plain numbers go in and the result
 * is compared directly, so no editor or audio is set up. The tests share no state and can run in
 * any order.
 */
#include "editors/sample/SampleReadouts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Virodad;

TEST (SampleReadouts, SelectionTexts)
{
    EXPECT_EQ (makeSelectionText (1.0, 2.5, -1, -1, -20.0f), "Selection: 1.000s - 2.500s (1.500s)");
    EXPECT_EQ (makeSelectionText (1.0, 2.5, 1.0, 2.5, -14.23f), "Selection: 1.000s - 2.500s (1.500s) | -14.2 LUFS");
    // The third and fourth arguments are the range the loudness was measured over. A start 0.00005
    // s off still matches the selection; an end 0.1 s off drops the loudness.
    EXPECT_EQ (makeSelectionText (1.0, 2.5, 1.00005, 2.5, -14.23f), "Selection: 1.000s - 2.500s (1.500s) | -14.2 LUFS");
    EXPECT_EQ (makeSelectionText (1.0, 2.5, 1.0, 2.6, -14.23f), "Selection: 1.000s - 2.500s (1.500s)") << "another range";
    EXPECT_EQ (makeSelectionText (1.0, 2.5, 1.0, 2.5, -75.0f), "Selection: 1.000s - 2.500s (1.500s)");
    EXPECT_EQ (makeSelectionText (1.0, 2.5, 1.0, 2.5, -std::numeric_limits<float>::infinity()),
               "Selection: 1.000s - 2.500s (1.500s)");
    EXPECT_EQ (makeSelectionText (2.0, 1.0, -1, -1, 0.0f), "");
    EXPECT_EQ (makeSelectionText (-1.0, -1.0, -1, -1, 0.0f), "");
}

TEST (SampleReadouts, CursorTexts)
{
    // 61.234 s at 0.5 s a beat is 122.468 beats: 30 full bars of 4 leave 2.468, hence bar 31, beat
    // 3.
    EXPECT_EQ (makeCursorInfoText (61.234, 44100.0, 4000000, 0.5, 0.0, 4, 0.0), "01:01:234 | 31.3 | #2700419");
    // Sample 500 lies past the 100 samples there are, so the last one, 99, is shown; a beat length
    // of 0 leaves out the bar field.
    EXPECT_EQ (makeCursorInfoText (0.5, 1000.0, 100, 0.0, 0.0, 4, 440.0), "00:00:500 | #99 | 440.0 Hz");
    EXPECT_EQ (makeCursorInfoText (0.5, 1000.0, 0, 0.0, 0.0, 4, 2500.0), "00:00:500 | 2.50 kHz");
    EXPECT_EQ (makeCursorInfoText (0.5, 0.0, 100, 0.5, 0.0, 4, 0.0), "");
}

TEST (SampleReadouts, FixedSliceGrids)
{
    EXPECT_EQ (fixedSliceGrid (88200, 44100.0, 120.0, 0, 1000), (std::vector<int>{0, 22050, 44100, 66150}));
    const auto fast = fixedSliceGrid (88200, 44100.0, 2000.0, 2, 1000);
    ASSERT_GT (fast.size(), 2u);
    // A beat is 1323 samples at 2000 BPM; a quarter of it, 330.75, is cut to 330.
    EXPECT_EQ (fast[1], 330);
    EXPECT_EQ (fixedSliceGrid (88200, 44100.0, 20000.0, 4, 1000), (std::vector<int>{0})) << "a step under 64 samples";
    EXPECT_EQ (fixedSliceGrid (0, 44100.0, 120.0, 0, 1000), (std::vector<int>{0}));
    EXPECT_EQ (fixedSliceGrid (88200, 44100.0, 120.0, 2, 3).size(), 3u) << "the maximum count";
    EXPECT_EQ (fixedSliceGrid (88200, 44100.0, 0.0, 0, 1000).size(), 4u) << "no tempo counts as 120";
    EXPECT_EQ (fixedSliceGrid (88200, 44100.0, 120.0, 4, 1000)[1], 3675) << "a 1/24 triplet step";
    // The step is rate x 60 / bpm x factor in that order: at 174 BPM the 30th
    // 1/12 triplet falls on 146999 (29 x 5068.96...), not 147000.
    const auto triplets = fixedSliceGrid (200000, 44100.0, 174.0, 3, 1000);
    ASSERT_GT (triplets.size(), 29u);
    EXPECT_EQ (triplets[29], (int) (29 * (44100.0 * 60.0 / 174.0 * (1.0 / 3.0))));
    EXPECT_EQ (triplets[29], 146999);
}

TEST (SampleReadouts, FadeCurves)
{
    // Curve 0.5 is a straight line, 0 bends below it (0.5 squared is 0.25) and 1 above it (0.75).
    for (const auto& [curve, u, expected] : std::vector<std::tuple<float, double, double>>{
             {0.5f, 0.25, 0.25}, {0.0f, 0.5, 0.25}, {1.0f, 0.5, 0.75}, {0.5f, 1.0, 1.0}})
        EXPECT_NEAR (clipFadeGain (u * 2.0, 8.0, 2.0, 0.0, curve, 0.5f), expected, 1.0e-6) << curve << " " << u;
    EXPECT_NEAR (clipFadeGain (7.0, 8.0, 0.0, 2.0, 0.5f, 0.5f), 0.5, 1.0e-6) << "half way through the fade out";
    EXPECT_FLOAT_EQ (clipFadeGain (4.0, 8.0, 2.0, 2.0, 0.5f, 0.5f), 1.0f);
}

TEST (SampleReadouts, TheBadgeSitsInTheBottomRightCorner)
{
    using Virodad::badgeBounds;
    const juce::Rectangle<int> area (0, 0, 400, 100);
    const int w = Virodad::badgeFont().getStringWidth ("Recording") + 12;
    EXPECT_EQ (badgeBounds (area, "Recording"), juce::Rectangle<int> (400 - w - 4, 80, w, 16));
    EXPECT_TRUE (badgeBounds (area, "").isEmpty());
    EXPECT_TRUE (badgeBounds (area.withHeight (23), "Recording").isEmpty()) << "too low";
    EXPECT_EQ (badgeBounds (area.withWidth (40), "Recording").getWidth(), 32) << "at most the area less 8";
    // 20 less the margin of 8 leaves 12, one short of the least width.
    EXPECT_TRUE (badgeBounds (area.withWidth (20), "Recording").isEmpty()) << "narrower than 13";
    EXPECT_EQ (badgeBounds ({10, 20, 100, 50}, "x").getBottom(), 20 + 50 - 4);
}
