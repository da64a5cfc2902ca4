/*
 * Fixes how stored data becomes a Reverb2State and how it is written back. Without a stateVersion,
 * fromVar treats the data as an older state and migrates it, through a preset row where one
 * matches; version 1 skips that step. Tests that give the version therefore look at folding,
 * ranges and defaults alone. Since toVar writes the version, a state that was saved once isn't
 * migrated again.
 */
#include "effects/processors/Reverb2State.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

using EffectTest::object;

TEST (Reverb2State, EmptyOlderStateMigratesThroughTheInitRow)
{
    // An empty object, a void var and a plain number all count as an older state with nothing in
    // it. The result differs from the current defaults: damping is 0.5 here and 0.6 with version
    // 1.
    for (const auto& v : {object ({}), juce::var(), juce::var (5)})
    {
        const auto s = Reverb2State::fromVar (v);
        EXPECT_FLOAT_EQ (s.decay, 4.68f);
        EXPECT_FLOAT_EQ (s.damping, 0.5f);
        EXPECT_FLOAT_EQ (s.lpCutoff, 11000.0f);
        EXPECT_FLOAT_EQ (s.hpCutoff, 250.0f);
        EXPECT_FLOAT_EQ (s.shimmer, 0.6f);
        EXPECT_FLOAT_EQ (s.modRate, 0.2f);
        EXPECT_FLOAT_EQ (s.bhSize, 2.75f);
        EXPECT_FLOAT_EQ (s.bhGravity, 0.6f);
        EXPECT_FLOAT_EQ (s.bhModDepth, 0.3f);
        EXPECT_FLOAT_EQ (s.boost, 1.0f);
    }
}

TEST (Reverb2State, CurrentVersionKeepsTheDefaults)
{
    const auto s = Reverb2State::fromVar (object ({{"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.damping, 0.6f);
    EXPECT_FLOAT_EQ (s.modRate, 0.6f);
    EXPECT_FLOAT_EQ (s.bhSize, 1.0f);
    EXPECT_FLOAT_EQ (s.bhGravity, 0.85f);
    EXPECT_FLOAT_EQ (s.pitchB, 24.0f);
}

TEST (Reverb2State, ModesFoldAndRetiredModesAreNotMigrated)
{
    struct Case
    {
        int raw, expected;
    };
    for (const auto c : {Case{3, 1}, Case{4, 1}, Case{7, 1}, Case{-2, 0}, Case{2, 2}})
        EXPECT_EQ (Reverb2State::fromVar (object ({{"mode", c.raw}, {"stateVersion", 1}})).mode, c.expected) << c.raw;

    // This state has no version, yet it keeps the current defaults: bhSize is 1.0 and not the 2.75
    // that an empty older state receives, because mode 3 is a retired one.
    const auto retired = Reverb2State::fromVar (object ({{"mode", 3}}));
    EXPECT_FLOAT_EQ (retired.bhSize, 1.0f);
    EXPECT_FLOAT_EQ (retired.damping, 0.6f);
}

TEST (Reverb2State, SecondPitchIsTwiceTheFirst)
{
    auto s = Reverb2State::fromVar (object ({{"pitchA", 9}, {"pitchB", 3}, {"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.pitchA, 9.0f);
    EXPECT_FLOAT_EQ (s.pitchB, 18.0f);
    // The first pitch is limited before it is doubled: 15 becomes 12 and gives 24, not 30. A
    // stored pitchB is ignored, as the 3 above shows.
    s = Reverb2State::fromVar (object ({{"pitchA", 15}, {"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.pitchA, 12.0f);
    EXPECT_FLOAT_EQ (s.pitchB, 24.0f);
}

TEST (Reverb2State, OlderRateOfThreePointOneIsNotScaledAgain)
{
    // damping 0.33 keeps these states off every preset row.
    EXPECT_FLOAT_EQ (Reverb2State::fromVar (object ({{"modRate", 3.1}, {"damping", 0.33}})).modRate, 0.6f);
    // An ordinary older rate is multiplied by 0.1, so 2.0 gives 0.2. The 3.1 above is the
    // exception: scaling would make it 0.31, but it becomes the current default of 0.6.
    EXPECT_FLOAT_EQ (Reverb2State::fromVar (object ({{"modRate", 2.0}, {"damping", 0.33}})).modRate, 0.2f);
}

TEST (Reverb2State, LongOlderDecaysMapOntoTheTank)
{
    const auto s = Reverb2State::fromVar (object ({{"decay", 30.0}}));
    EXPECT_NEAR (s.decay, 16.0f, 1e-4f);
    EXPECT_NEAR (s.bhSize, 4.5f, 1e-4f);
    EXPECT_FLOAT_EQ (s.bhGravity, 0.6f);
    EXPECT_NEAR (s.bhModDepth, 0.3f, 1e-6f); // shimModDepth 1 x 0.3
}

TEST (Reverb2State, OlderPresetRowIsMatchedWithinTolerance)
{
    // The decay is slightly off on purpose, and the row must still match. A match replaces the
    // given values by the row's own, so lpCutoff turns from 8000 into 7400 and decay from about 15
    // into 10.
    const auto s = Reverb2State::fromVar (object ({{"decay", 15.001},
                                                   {"damping", 0.75},
                                                   {"lpCutoff", 8000},
                                                   {"hpCutoff", 100},
                                                   {"echoDelay", 1},
                                                   {"echoFeedback", 0.5},
                                                   {"shimmer", 0.55},
                                                   {"modRate", 1.5}}));
    EXPECT_FLOAT_EQ (s.decay, 10.0f);
    EXPECT_FLOAT_EQ (s.lpCutoff, 7400.0f);
    EXPECT_FLOAT_EQ (s.bhSize, 3.2f);
    EXPECT_FLOAT_EQ (s.modRate, 0.15f);
}

TEST (Reverb2State, BoostZeroStaysAndNegativeBecomesOne)
{
    // Zero is a valid boost and must not be mistaken for a missing value. A negative one becomes
    // 1, neither the nearest limit of 0 nor the default of 10/11.
    EXPECT_FLOAT_EQ (Reverb2State::fromVar (object ({{"boost", 0.0}, {"stateVersion", 1}})).boost, 0.0f);
    EXPECT_FLOAT_EQ (Reverb2State::fromVar (object ({{"boost", -3.0}, {"stateVersion", 1}})).boost, 1.0f);
    EXPECT_NEAR (Reverb2State().boost, 10.0f / 11.0f, 1e-7f);
}

TEST (Reverb2State, DarkStarTakesItsOwnShimmerKeys)
{
    auto s = Reverb2State::fromVar (
        object ({{"mode", 2}, {"bhShimmer", 0.4}, {"bhPitchA", 7}, {"shimmer", 0.9}, {"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.shimmer, 0.4f);
    EXPECT_FLOAT_EQ (s.pitchA, 7.0f);
    EXPECT_FLOAT_EQ (s.pitchB, 14.0f);
    // Without the bh keys, mode 2 falls back to the shared shimmer and pitchA. When both are
    // present, as above, the bh keys win and the second pitch follows from bhPitchA.
    s = Reverb2State::fromVar (object ({{"mode", 2}, {"shimmer", 0.9}, {"pitchA", 3}, {"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.shimmer, 0.9f);
    EXPECT_FLOAT_EQ (s.pitchA, 3.0f);
}

TEST (Reverb2State, RoundTripKeepsRetiredKeysAndWritesEveryKeyInOrder)
{
    auto s = Reverb2State::fromVar (object ({{"stateVersion", 1}}));
    s.ztEq2Level = -7.5f;
    s.smPreDelay = 42.0f;
    s.echoFeedback = 0.25f;
    s.bhTone = 0.1f;
    s.presetName = "Hall";
    const auto written = s.toVar();
    const auto keys = EffectTest::keysOf (written);
    ASSERT_EQ (keys.size(), 49);
    EXPECT_EQ (keys[0], "enabled");
    EXPECT_EQ (keys[2], "mix");
    EXPECT_EQ (keys[29], "boost");
    EXPECT_EQ (keys[47], "presetName");
    EXPECT_EQ (keys[48], "stateVersion");
    const auto back = Reverb2State::fromVar (written);
    EXPECT_FLOAT_EQ (back.ztEq2Level, -7.5f);
    EXPECT_FLOAT_EQ (back.smPreDelay, 42.0f);
    EXPECT_FLOAT_EQ (back.echoFeedback, 0.25f);
    EXPECT_EQ (back.presetName, "Hall");
    // Comparing the text covers key order and the fields not checked one by one, such as bhTone.
    EXPECT_EQ (juce::JSON::toString (back.toVar()), juce::JSON::toString (written));
}

TEST (Reverb2State, UnusableValuesTakeTheirDefaultsAndRangesHold)
{
    // NaN and text can't be held to a range, so they take the default. Finite numbers outside the
    // range move to its nearest end: 99 becomes 5 and 1 becomes 25.
    const auto s = Reverb2State::fromVar (object ({{"decay", std::numeric_limits<double>::quiet_NaN()},
                                                   {"mix", "lots"},
                                                   {"jpSize", 99.0},
                                                   {"lpCutoff", 1.0},
                                                   {"stateVersion", 1}}));
    EXPECT_FLOAT_EQ (s.decay, 4.68f);
    EXPECT_FLOAT_EQ (s.mix, 0.5f);
    EXPECT_FLOAT_EQ (s.jpSize, 5.0f);
    EXPECT_FLOAT_EQ (s.lpCutoff, 25.0f);
}
