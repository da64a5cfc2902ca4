/*
 * Checks the plain conversions between what the effect panels show and what the effects store:
 * combo box ids, percent and decibel scales, skewed rates, pitch steps, seeds, and the MIDI
 * monitor's key levels and copied text. They are free functions without shared state, so each
 * expectation stands alone, and many of them use input outside the normal range.
 */
#include "effects/editors/PanelControlValues.h"

#include <gtest/gtest.h>

namespace
{
namespace V = PanelControlValues;

TEST (PanelControlValues, ScalingsAndModeClamps)
{
    EXPECT_DOUBLE_EQ (V::percentToFraction (35.0), 0.35);
    EXPECT_DOUBLE_EQ (V::fractionToPercent (0.35), 35.0);
    EXPECT_DOUBLE_EQ (V::degreesToTurn (90.0), 0.25);
    EXPECT_DOUBLE_EQ (V::turnToDegrees (0.5), 180.0);

    struct Case
    {
        int id, highest, mode;
    };
    // The mode is the id less one, limited to 0 and the highest mode: 5 gives 4, and 15 gives 14,
    // limited to 9. Id 0, a JUCE combo box without a selection, gives mode 0.
    for (const auto& c : std::vector<Case>{{0, 9, 0}, {1, 9, 0}, {5, 9, 4}, {15, 9, 9}, {3, 1, 1}, {-4, 3, 0}})
        EXPECT_EQ (V::modeFromComboId (c.id, c.highest), c.mode) << "id " << c.id;

    EXPECT_FLOAT_EQ (V::reverbDecibelsToFraction (-60.0f), 0.0f);
    EXPECT_FLOAT_EQ (V::reverbDecibelsToFraction (6.0f), 1.0f);
    // The range of -60 to 6 dB spans 66 dB, so -27 dB lies at 33 / 66 = 0.5.
    EXPECT_FLOAT_EQ (V::reverbDecibelsToFraction (-27.0f), 0.5f);
    EXPECT_FLOAT_EQ (V::reverbDecibelsToFraction (-90.0f), 0.0f);
}

TEST (PanelControlValues, RateSkewRoundTripsAndStaysFinite)
{
    EXPECT_DOUBLE_EQ (V::skewedValue (100.0, 10000.0, 0.0), 100.0);
    EXPECT_DOUBLE_EQ (V::skewedValue (100.0, 10000.0, 1.0), 10000.0);
    // The scale is logarithmic: halfway is 100 x (10000 / 100)^0.5 = 1000, not the arithmetic
    // middle 5050.
    EXPECT_NEAR (V::skewedValue (100.0, 10000.0, 0.5), 1000.0, 1e-9);
    for (double p : {0.0, 0.1, 0.77, 1.0})
        EXPECT_NEAR (V::skewProportion (100.0, 10000.0, V::skewedValue (100.0, 10000.0, p)), p, 1e-12);
    // Degenerate ranges answer the minimum instead of a non-finite number.
    EXPECT_DOUBLE_EQ (V::skewedValue (0.0, 100.0, 0.5), 0.0);
    // Equal ends would divide by log(1) = 0, and a value of 0 has no finite logarithm; both answer
    // 0.
    EXPECT_DOUBLE_EQ (V::skewProportion (100.0, 100.0, 50.0), 0.0);
    EXPECT_DOUBLE_EQ (V::skewProportion (100.0, 1000.0, 0.0), 0.0);
}

TEST (PanelControlValues, ReverbExtraKnobPitchButtonsAndVinylSeeds)
{
    EXPECT_EQ (V::reverbExtraKnobTarget (9), V::ReverbExtraTarget::modeNineParameter);
    // 15 has to arrive here unlimited: cut to 9 first, as modeFromComboId does below, it would
    // select modeNineParameter instead.
    EXPECT_EQ (V::reverbExtraKnobTarget (15), V::ReverbExtraTarget::otherModeParameter);
    EXPECT_EQ (V::reverbExtraKnobTarget (4), V::ReverbExtraTarget::otherModeParameter);
    EXPECT_EQ (V::reverbExtraKnobTarget (1), V::ReverbExtraTarget::none);
    EXPECT_EQ (V::modeFromComboId (15, 9), 9);

    // The last flag gives the direction. The step is not constant: with the first flag set, 0
    // rises by 7 but -28 falls by 2.
    EXPECT_EQ (V::steppedPitchAmount (120, false, true), 128);
    EXPECT_EQ (V::steppedPitchAmount (-28, true, false), -30);
    EXPECT_EQ (V::steppedPitchAmount (0, true, true), 7);
    EXPECT_EQ (V::steppedPitchAmount (-120, false, false), -128);

    // A fixed seed makes the thousand draws the same on every run.
    juce::Random random (1234);
    int seed = 1;
    for (int i = 0; i < 1000; ++i)
    {
        const int next = V::nextVinylSeed (seed, random);
        EXPECT_NE (next, seed);
        // Seeds stay odd, which also rules out 0.
        EXPECT_EQ (next & 1, 1);
        EXPECT_GE (next, 0);
        seed = next;
    }
}
TEST (PanelControlValues, ArpRatesChannelsAndTheMidiMonitorsKeysAndCopy)
{
    struct Rate
    {
        int index;
        const char* text;
    };
    // Indices outside the list take its nearest end: 9 reads like 7, and -2 like 0.
    for (const auto& r : {Rate{0, "1/1"}, Rate{4, "1/16"}, Rate{6, "1/8T"}, Rate{7, "1/16T"}, Rate{9, "1/16T"},
                          Rate{-2, "1/1"}})
        EXPECT_EQ (V::arpSyncedRateText (r.index), r.text) << r.index;

    for (const auto& [id, channel] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{10, 10}, std::pair{17, 16}})
        EXPECT_EQ (V::midiChannelFromComboId (id), channel) << id;

    struct Key
    {
        float velocity, release;
        bool selected;
        float level;
    };
    // The level is the larger of velocity and 0.9 x release, at most 1: release 0.5 gives 0.45,
    // above velocity 0.2. A selected key shows at least 100 / 127, about 0.79, so 0.9 stays as it
    // is.
    for (const auto& k : {Key{0.5f, 0.0f, false, 0.5f}, Key{0.2f, 0.5f, false, 0.45f}, Key{1.5f, 0.0f, false, 1.0f},
                          Key{0.0f, 0.0f, true, 100.0f / 127.0f}, Key{0.9f, 0.0f, true, 0.9f}})
        EXPECT_FLOAT_EQ (V::monitorKeyLevel (k.velocity, k.release, k.selected), k.level)
            << k.velocity << " " << k.release << " " << k.selected;

    EXPECT_EQ (V::monitorClipboardText ({}), "Type\tData\tCh\n") << "the header even for an empty list";
    // The input runs from oldest to newest, so its last entry, the CC, becomes the first row under
    // the header.
    EXPECT_EQ (V::monitorClipboardText ({{"Note On", "C3 100", "1"}, {"CC", "7 = 64", "2"}}),
               "Type\tData\tCh\nCC\t7 = 64\t2\nNote On\tC3 100\t1\n")
        << "newest first";
}
} // namespace
