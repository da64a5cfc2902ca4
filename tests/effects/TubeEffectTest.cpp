#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/TubeEffectProcessor.h"

#include <gtest/gtest.h>

using EffectTest::object;

TEST (TubeState, CurveAndLimits)
{
    EXPECT_NEAR (tubeModelCurveAt (1, 0.125f), 0.379f, 1e-6);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (4, 1.0f), 0.122f);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (2, 7.0f), 0.132f);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (0, 0.3f), 1.0f);
    const auto s = TubeState::fromVar (object ({{"model", 9}, {"drive", -1.0}, {"presence", 2.0}}));
    EXPECT_EQ (s.model, 4);
    EXPECT_FLOAT_EQ (s.drive, 0.0f);
    EXPECT_FLOAT_EQ (s.presence, 1.0f);
    const juce::StringArray keys{"enabled", "model", "drive", "sag", "presence"};
    EXPECT_EQ (EffectTest::keysOf (s.toVar()), keys);
    EXPECT_TRUE (tubeModelParameters (0).bypass);
    EXPECT_FLOAT_EQ (tubeModelParameters (4).knee, 12.0f);
}

TEST (TubeEffect, ModelNonePassesUnchanged)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 0}}));
    tube.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256), original (2, 256);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.7f);
    original.makeCopyOf (b);
    tube.processBlock (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), original.getSample (0, i));
}

TEST (TubeEffect, MakeUpGainStaysBetweenUnityAndTenAndMonoIsProcessed)
{
    for (const auto& c : {std::pair{0.02f, 1}, std::pair{0.9f, 4}})
    {
        TubeEffectProcessor tube;
        tube.setState (object ({{"model", c.second}, {"drive", 1.0}}));
        tube.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> b (1, 256);
        for (int block = 0; block < 200; ++block)
        {
            EffectTest::fillSine (b, 220.0, 48000.0, c.first, 0.0, block * 256LL);
            tube.applyPendingState();
            tube.processBlock (b);
            ASSERT_GE (tube.getMakeUpGain(), 1.0f);
            ASSERT_LE (tube.getMakeUpGain(), 10.0f);
        }
        EXPECT_TRUE (EffectTest::allFinite (b));
        EXPECT_GT (b.getMagnitude (0, 0, 256), 0.005f) << "the single channel is written back";
    }
}

TEST (TubeEffect, PresenceAndModelChanges)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 1}, {"presence", 0.5}}));
    tube.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.3f);
    tube.processBlock (b);
    const int before = tube.presenceRecomputations();
    tube.setState (object ({{"model", 1}, {"presence", 0.5000005}}));
    tube.applyPendingState();
    tube.processBlock (b);
    EXPECT_EQ (tube.presenceRecomputations(), before) << "a change under 1e-6 is ignored";

    // A new model: the set built in setState is installed at the next block.
    tube.setState (object ({{"model", 4}, {"presence", 0.5000005}}));
    tube.applyPendingState();
    tube.processBlock (b);
    EXPECT_EQ (tube.presenceRecomputations(), before + 1);

    EXPECT_GT (tube.getLatencySamples(), 0);
    TubeEffectProcessor unprepared;
    unprepared.prepareToPlay (48000.0, 0);
    EXPECT_EQ (unprepared.getLatencySamples(), 0);
}

TEST (TubeEffect, BlocksNeitherAllocateNorLock)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 2}, {"drive", 0.8}}));
    tube.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 128LL);
            tube.applyPendingState();
            tube.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
