/*
 * Follows the noise gate's state machine sample by sample through its meter. The fixture feeds
 * blocks of one sample and records the state code after each, so the length of a phase is a count
 * of samples. The levels used sit on purpose above the opening level, between it and the closing
 * level, or at silence. Other tests cover non-finite input, state limits and real-time behaviour.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/GateEffectProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using EffectTest::object;

namespace
{
struct Gate : ::testing::Test
{
    GateEffectProcessor gate;

    // An empty object selects the default settings. The state is set before prepareToPlay(), so
    // the gate starts with it already in place.
    void prepare (const juce::var& state = object ({}))
    {
        gate.setState (state);
        gate.prepareToPlay (48000.0, 512);
    }
    // Feeds `count` one-sample blocks of `value`; returns the gate state code after each.
    std::vector<int> feed (float value, int count)
    {
        std::vector<int> states;
        juce::AudioBuffer<float> b (2, 1);
        // The meter holds one reading per block, so blocks of a single sample are what make every
        // state change visible.
        for (int i = 0; i < count; ++i)
        {
            b.setSample (0, 0, value);
            // The channels have opposite signs: a detector that summed them would see silence, one
            // that uses magnitudes sees the level.
            b.setSample (1, 0, -value);
            gate.applyPendingState();
            gate.processBlock (b);
            states.push_back ((int)gate.getGateMeter().state);
        }
        return states;
    }
    // The codes are 0 closed, 1 open, 2 holding and 3 closing.
    static int countOf (const std::vector<int>& v, int code) { return (int)std::count (v.begin(), v.end(), code); }
};

constexpr float minus40dB = 0.01f, minus48dB = 0.0039810717f;
} // namespace

TEST_F (Gate, SilenceStaysClosedAtTheFloor)
{
    prepare();
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    gate.processBlock (b);
    const auto m = gate.getGateMeter();
    EXPECT_TRUE (m.valid);
    // A gain of 1e-4 is -80 dB, the same figure as the reduction checked below.
    EXPECT_FLOAT_EQ (m.gain, 1.0e-4f);
    EXPECT_EQ (m.state, 0.0f);
    EXPECT_EQ (m.inputDb, -100.0f);
    EXPECT_EQ (m.outputDb, -100.0f);
    EXPECT_NEAR (gate.getDynamicsMeter().reductionDb, 80.0f, 1e-3);
}

TEST_F (Gate, OpensHoldsForExactlyTheHoldTimeThenCloses)
{
    prepare();
    const auto opening = feed (minus40dB, 9600);
    EXPECT_EQ (opening.back(), 1);
    EXPECT_EQ (gate.getGateMeter().gain, 1.0f);
    EXPECT_EQ (gate.getDynamicsMeter().reductionDb, 0.0f);

    // Between the closing (-51 dB) and the opening level (-45 dB): stays open, hold refreshed.
    const auto between = feed (minus48dB, 4800);
    EXPECT_EQ (countOf (between, 1), 4800);

    const auto falling = feed (0.0f, 3 * 48000);
    EXPECT_EQ (countOf (falling, 2), 2880) << "60 ms at 48 kHz";
    // The hold does not begin with the first silent sample, because the envelope first has to
    // decay to the closing level; hence the search for its start.
    const auto firstHolding = std::find (falling.begin(), falling.end(), 2) - falling.begin();
    EXPECT_EQ (falling[(size_t)firstHolding + 2880], 3) << "closing right after the hold";
    EXPECT_EQ (falling.back(), 0);
    EXPECT_FLOAT_EQ (gate.getGateMeter().gain, 1.0e-4f);
}

TEST_F (Gate, ZeroHoldClosesOnTheFirstQuietSampleAndZeroReturnClosesAtTheThreshold)
{
    prepare (object ({{"holdMs", 0.0}}));
    feed (minus40dB, 4800);
    const auto falling = feed (0.0f, 4800);
    EXPECT_EQ (countOf (falling, 2), 0);
    // Even without a hold, the first silent sample still reads open: the decision follows the
    // envelope, which has not yet fallen from -40 dB to the closing level.
    EXPECT_EQ (falling.front(), 1);

    prepare (object ({{"returnDb", 0.0}, {"holdMs", 0.0}}));
    feed (minus40dB, 4800);
    // With the default return of 6 dB this level kept the gate open; with 0 the closing level
    // rises from -51 to -45 dB, and -48 dB lies below it.
    const auto between = feed (minus48dB, 4800);
    EXPECT_EQ (between.back(), 3) << "-48 dB is below a closing level equal to -45 dB";
}

TEST_F (Gate, NonFiniteInputResetsTheEnvelope)
{
    for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        prepare();
        feed (minus40dB, 4800);
        feed (bad, 1);
        // The envelope restarts from 0, so the following quiet samples are below the closing level at once.
        const auto after = feed (0.0f, 1);
        // After an ordinary signal the envelope would need time to decay and the gate would still
        // read 1. Holding after a single sample shows that the envelope was set back.
        EXPECT_EQ (after[0], 2) << bad;
    }
}

TEST (GateState, ClampsAndWritesAllKeys)
{
    const auto s = GateState::fromVar (
        object ({{"attackMs", 0.0}, {"releaseMs", 5000.0}, {"thresholdDb", -200.0}, {"presetName", "Drums"}}));
    EXPECT_FLOAT_EQ (s.attackMs, 0.1f);
    EXPECT_FLOAT_EQ (s.releaseMs, 2000.0f);
    EXPECT_FLOAT_EQ (s.thresholdDb, -80.0f);
    // Settings absent from the input are written as well, in this order, so a saved state is
    // complete.
    const juce::StringArray keys{"presetName", "enabled", "thresholdDb", "returnDb",
                                 "attackMs",   "holdMs",  "releaseMs",   "floorDb"};
    GateEffectProcessor gate;
    gate.setState (s.toVar());
    const auto back = gate.getState();
    EXPECT_EQ (EffectTest::keysOf (back), keys);
    EXPECT_EQ (back["presetName"].toString(), "Drums");
    EXPECT_FLOAT_EQ ((float)back["releaseMs"], 2000.0f);
}

TEST (GateEffect, BlocksNeitherAllocateNorLock)
{
    GateEffectProcessor gate;
    gate.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            // Loud and silent stretches of five blocks, 640 samples each, alternate, so that the
            // envelope both rises and falls while the checker is armed.
            EffectTest::fillSine (b, 300.0, 48000.0, block % 10 < 5 ? 0.5f : 0.0f, 0.0, block * 128LL);
            gate.applyPendingState();
            gate.processBlock (b);
            (void)gate.getGateMeter();
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
