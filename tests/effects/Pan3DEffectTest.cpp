/*
 * Checks the 3D panner from its saved state through its motion paths to the processed audio. The
 * fixture loads a small HRTF file into the processor, and a test then sets a state, calls
 * prepare() and runs blocks, reading either the phase or the samples. State limits and path
 * positions are tested without a processor, and the bypass test uses a processor without the
 * fixture's data.
 */
#include "TestSignals.h"
#include "support/CapturingLogger.h"
#include "support/HrtfTestFiles.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/Pan3DEffectProcessor.h"

#include <gtest/gtest.h>

using EffectTest::object;

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Pan3D : ::testing::Test
{
    // Declared before pan and therefore destroyed after it; its destructor deletes the file.
    juce::TemporaryFile temp{".bin"};
    Pan3DEffectProcessor pan;

    void SetUp() override
    {
        const auto file = VirodadTest::writeHrtfFile (temp.getFile(), VirodadTest::smallHrtfFile());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // data.
        ASSERT_TRUE (pan.getPanner().getDataSet().loadFromFile (file));
    }
    void prepare (double rate = 48000.0, int block = 512)
    {
        pan.prepareToPlay (rate, block);
        pan.applyPendingState();
    }
};
} // namespace

TEST (Pan3DState, ReadingLimitsAndWritesBack)
{
    // Numbers outside their range go to the nearest limit: speed 50 to 10, lz -2 to 0.
    // syncDivision works differently, as only certain values are allowed: 3 becomes 4, and 5
    // becomes 8 although 4 is nearer, while -4 is kept.
    const auto s = Pan3DState::fromVar (
        object ({{"preset", -3}, {"speed", 50.0}, {"strength", 1.5}, {"lz", -2.0}, {"syncDivision", 3}, {"rx", 9.0}}));
    EXPECT_EQ (s.preset, 0);
    EXPECT_FLOAT_EQ (s.speed, 10.0f);
    EXPECT_FLOAT_EQ (s.strength, 1.0f);
    EXPECT_FLOAT_EQ (s.lz, 0.0f);
    EXPECT_FLOAT_EQ (s.rx, 1.0f);
    EXPECT_EQ (s.syncDivision, 4);
    EXPECT_FALSE (s.tempoSync) << "a missing key turns sync off";
    EXPECT_EQ (Pan3DState::fromVar (object ({{"preset", 12}})).preset, 8);
    EXPECT_EQ (Pan3DState::fromVar (object ({{"syncDivision", 5}})).syncDivision, 8);
    EXPECT_EQ (Pan3DState::fromVar (object ({{"syncDivision", -4}})).syncDivision, -4);

    const auto written = s.toVar();
    const juce::StringArray keys{"enabled", "preset", "speed",     "lx",       "ly",        "lz",          "rx",
                                 "ry",      "rz",     "monoInput", "strength", "tempoSync", "syncDivision"};
    // The comparison includes the order of the keys, not just their presence.
    EXPECT_EQ (EffectTest::keysOf (written), keys);
    const auto again = Pan3DState::fromVar (written);
    EXPECT_EQ (again.syncDivision, 4);
    EXPECT_FLOAT_EQ (again.strength, 1.0f);
}

TEST (Pan3DState, PathsAtKnownPhases)
{
    // At phase 0 the two sources of preset 0 lie opposite each other, ly 0.8 and ry -0.8, and the
    // last two arguments come back as lz and rz.
    const auto orbit = Virodad::pan3dMotionPositions (0, 0.0f, 0.2f, 0.7f);
    EXPECT_FLOAT_EQ (orbit.lx, 0.0f);
    EXPECT_FLOAT_EQ (orbit.ly, 0.8f);
    EXPECT_FLOAT_EQ (orbit.lz, 0.2f);
    EXPECT_NEAR (orbit.ry, -0.8f, 1e-6);
    EXPECT_FLOAT_EQ (orbit.rz, 0.7f);
    // A quarter cycle, 1.5707964 being pi / 2, puts the left source at its side position 0.9.
    const auto pingPong = Virodad::pan3dMotionPositions (3, 1.5707964f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (pingPong.lx, 0.9f);
    EXPECT_NEAR (pingPong.rx, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ (pingPong.ly, 0.4f);
    // Presets 7 and 8 do not simply hand back the heights passed in: 0.5 and 0.5 give 0.8 and 0.15
    // here, and 0 gives 0.5 below.
    const auto carousel = Virodad::pan3dMotionPositions (7, 0.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (carousel.lz, 0.8f);
    EXPECT_FLOAT_EQ (carousel.rz, 0.15f);
    const auto drift = Virodad::pan3dMotionPositions (8, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (drift.ly, 0.85f);
    EXPECT_NEAR (drift.rx, 0.55f * std::sin (2.0f), 1e-6);
    EXPECT_FLOAT_EQ (drift.lz, 0.5f);
}

TEST_F (Pan3D, PhaseFollowsSpeedOrTempo)
{
    pan.setState (object ({{"speed", 0.1}}));
    prepare();
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    pan.processBlock (b);
    // One block from phase 0 advances by 2 pi x cycles per second x block length in seconds: 0.1 x
    // 512 / 48000 of a cycle, about 0.0067 radians.
    EXPECT_NEAR (pan.getPhase(), twoPi * 0.1 * 512 / 48000.0, 1e-9);

    pan.setState (object ({{"tempoSync", true}, {"syncDivision", 8}}));
    // Returns the phase to 0, so that the next check again measures a single block. 120 BPM is 2
    // beats per second, which at 2 beats per cycle makes 1 cycle per second.
    pan.reset();
    pan.setTempo (120.0);
    pan.processBlock (b);
    EXPECT_NEAR (pan.getPhase(), twoPi * 1.0 * 512 / 48000.0, 1e-9); // 2 beats per cycle at 120 BPM

    pan.setTempo (0.0);
    pan.reset();
    pan.processBlock (b);
    EXPECT_NEAR (pan.getPhase(), twoPi * 0.1 * 512 / 48000.0, 1e-9) << "no tempo: the speed";
}

TEST_F (Pan3D, StrengthZeroPassesAndMonoBuffersAreUntouched)
{
    pan.setState (object ({{"strength", 0.0}, {"monoInput", false}}));
    prepare();
    juce::AudioBuffer<float> b (2, 512), original (2, 512);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.5f);
    original.makeCopyOf (b);
    pan.processBlock (b);
    // Exact equality: at strength 0 the samples must come through bit for bit, not merely sound
    // alike.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (b.getSample (c, i), original.getSample (c, i));

    pan.setState (object ({{"strength", 1.0}}));
    pan.applyPendingState();
    // Tested at full strength, so it is the single channel and not the strength that leaves the
    // buffer alone.
    juce::AudioBuffer<float> mono (1, 512);
    EffectTest::fillSine (mono, 440.0, 48000.0, 0.5f);
    const float before = mono.getSample (0, 100);
    pan.processBlock (mono);
    EXPECT_EQ (mono.getSample (0, 100), before);

    // b still equals original after the pass at strength 0, so a difference now comes from this
    // call.
    pan.processBlock (b);
    EXPECT_NE (b.getSample (0, 100), original.getSample (0, 100)) << "full strength renders the sources";
}

TEST (Pan3DEffect, WithoutDataItLogsAndBypasses)
{
    VirodadTest::CapturingLogger log;
    Pan3DEffectProcessor pan;
    pan.getPanner().getDataSet().loadFromFile (juce::File()); // stays empty
    // With an installed data set the processor could find data after all, and the bypass would not
    // be reached.
    if (HrtfDataSet::isAvailable())
        GTEST_SKIP() << "an HRTF data set is installed on this machine";
    pan.prepareToPlay (48000.0, 256);
    EXPECT_EQ (log.linesContaining ("[Pan3D] HRTF dataset unavailable; Pan3D will bypass.").size(), 1);
    juce::AudioBuffer<float> b (2, 256), original (2, 256);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.5f);
    original.makeCopyOf (b);
    pan.processBlock (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (1, i), original.getSample (1, i));
}

TEST_F (Pan3D, BlocksNeitherAllocateNorLock)
{
    // Done before the checker is armed, since building the state object allocates. Speed 5 over
    // 100 blocks of 128 samples at 48 kHz is about 1.33 cycles, so the motion passes through more
    // than one full turn.
    pan.setState (object ({{"preset", 8}, {"speed", 5.0}, {"monoInput", false}}));
    prepare (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 100; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 128LL);
            // Inside the armed scope on purpose: taking over a pending state must not allocate or
            // lock either.
            pan.applyPendingState();
            pan.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (EffectTest::allFinite (b));
}
