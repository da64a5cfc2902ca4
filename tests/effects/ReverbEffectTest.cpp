/*
 * Runs a ten-mode reverb effect from stored state to rendered samples. A state goes in through
 * setState, and the tests then run processBlock before they read the result from the buffer, the
 * guard, the classic parameters or the plate network. The processor keeps its tail, its mute and
 * its guard's escalation from block to block, so block counts stand for time and the order of
 * blocks matters. At the shared rate, 4800 samples are 100 ms.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/ReverbEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using EffectTest::object;

namespace
{
constexpr double rate = 48000.0;

// Energy (sum of squares, both channels) of consecutive 100 ms windows of the wet tail after an impulse.
std::vector<double> tailWindows (ReverbEffectProcessor& p, int windows)
{
    // The windows hold the wet tail alone only if the caller has set dry to 0; otherwise the
    // impulse itself would count in the first window.
    std::vector<double> energy;
    juce::AudioBuffer<float> b (2, 4800);
    for (int w = 0; w < windows; ++w)
    {
        b.clear();
        if (w == 0)
            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
        p.processBlock (b);
        double e = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; ++i)
                e += (double)b.getSample (c, i) * b.getSample (c, i);
        energy.push_back (e);
    }
    return energy;
}
} // namespace

TEST (ReverbState, ReadsClampsConvertsOlderRoomSizesAndWritesTheVersion)
{
    struct Row
    {
        const char* json;
        int mode;
        float roomSize, wet;
    };
    // Room sizes are converted only for some modes and only without a version: mode 1 turns 0.5
    // into 0.368, mode 0 keeps it, and so does mode 1 with version 1. Modes are limited to 0 to 9
    // and wet to 0 to 1, while text, even "nan", gives the defaults.
    const Row rows[] = {
        {R"({"mode":1,"roomSize":0.5})", 1, 0.368f, 0.33f},
        {R"({"mode":1,"roomSize":0.55})", 1, 0.44135f, 0.33f},
        {R"({"mode":1,"roomSize":0.5,"stateVersion":1})", 1, 0.5f, 0.33f},
        {R"({"mode":3,"roomSize":1.0})", 3, 0.1314f, 0.33f},
        {R"({"mode":0,"roomSize":0.5})", 0, 0.5f, 0.33f},
        {R"({"mode":12,"wet":1.7,"stateVersion":1})", 9, 0.5f, 1.0f},
        {R"({"mode":-3,"wet":-1})", 0, 0.5f, 0.0f},
        {R"({"mode":"x","wet":"nan"})", 0, 0.5f, 0.33f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        const auto s = ReverbState::fromVar (juce::JSON::parse (row.json));
        EXPECT_EQ (s.mode, row.mode);
        EXPECT_NEAR (s.roomSize, row.roomSize, 1e-4f);
        EXPECT_NEAR (s.wet, row.wet, 1e-6f);
        ReverbEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto back = p.getState();
        EXPECT_EQ ((int)back["stateVersion"], 1);
        EXPECT_EQ (EffectTest::keysOf (back).joinIntoString (","),
                   "enabled,mode,roomSize,damping,wet,dry,width,freeze,shimmerAmount,warp,presetName,stateVersion");
        // Reading the written state once more must change nothing. The version in it prevents a
        // second conversion; without it the 0.368 made from 0.5 would be converted again at the
        // next load.
        EXPECT_EQ (juce::JSON::toString (ReverbState::fromVar (back).toVar()), juce::JSON::toString (back));
    }
    EXPECT_EQ (ReverbState::modeNames().size(), 10);
}

TEST (ReverbEffect, EveryModesTailDecays)
{
    for (int mode = 0; mode < 10; ++mode)
    {
        SCOPED_TRACE (ReverbState::modeNames()[mode]);
        ReverbEffectProcessor p;
        p.setState (object ({{"mode", mode}, {"dry", 0.0}, {"wet", 0.5}, {"roomSize", 0.5}, {"stateVersion", 1}}));
        p.prepareToPlay (rate, 4800);
        const auto e = tailWindows (p, 80); // 8 s
        double early = 0.0;
        for (int w = 0; w < 10; ++w)
            early += e[(size_t)w];
        EXPECT_GT (early, 1e-6) << "the impulse makes a tail";
        // The last two windows cover 7.8 to 8 s and are held against the whole first second. These
        // are energies, so a factor of 1e-6 is 60 dB.
        const double late = e[78] + e[79];
        EXPECT_LT (late, early * 1e-6) << "60 dB down within 8 s (finite RT60)";
        // Escalation 0 shows that the tail died away by itself and wasn't muted by the guard.
        EXPECT_EQ (p.guard().escalation, 0);
    }
}

TEST (ReverbEffect, WetZeroPassesTheInput)
{
    for (int mode = 0; mode < 10; ++mode)
    {
        SCOPED_TRACE (mode);
        ReverbEffectProcessor p;
        p.setState (object ({{"mode", mode}, {"wet", 0.0}, {"dry", 1.0}}));
        p.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> b (2, 512), in (2, 512);
        float worst = 0.0f;
        for (int k = 0; k < 40; ++k)
        {
            EffectTest::fillSine (in, 330.0, rate, 0.5f, 0.0, k * 512LL);
            b.makeCopyOf (in);
            p.processBlock (b);
            // Twenty blocks of 512 samples are about 213 ms. The sine carries on from block to
            // block, so no jump disturbs the comparison.
            if (k >= 20) // once JUCE's own parameter smoothing has settled
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        worst = std::max (worst, std::abs (b.getSample (c, i) - in.getSample (c, i)));
        }
        EXPECT_LT (worst, 1e-6f);
    }
}

TEST (ReverbEffect, NonFiniteTailTripsTheGuardWhichMutesFor1248Seconds)
{
    ReverbEffectProcessor p;
    p.setState (object ({{"mode", 9}, {"dry", 1.0}}));
    p.prepareToPlay (rate, 4800);
    juce::AudioBuffer<float> b (2, 4800);
    // The mutes last 1, 2, 4, 8 and 8 s: they double with each trip until the escalation stops at
    // 3, and 48000 x 2^3 is 384000. The next NaN follows right after a mute, so there is no
    // healthy stretch in which the escalation could fall back.
    const int expectedMutes[] = {48000, 96000, 192000, 384000, 384000};
    for (int trip = 0; trip < 5; ++trip)
    {
        SCOPED_TRACE (trip);
        b.clear();
        b.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        // The NaN reaches the tail after the lines' delay; the block where it does trips the guard.
        for (int k = 0; k < 40 && p.guard().muteRemaining == 0; ++k)
        {
            p.processBlock (b);
            if (k > 0) // the first block's dry part is the NaN itself
            {
                EXPECT_TRUE (EffectTest::allFinite (b));
            }
            b.clear();
        }
        // The tripping block leaves the full length on the counter, so the loop below needs
        // exactly that many samples: 48000 / 4800 is 10 blocks for the first trip.
        EXPECT_EQ (p.guard().muteRemaining, expectedMutes[trip]);
        // The muted tail: dry passes, nothing else.
        int blocks = 0;
        while (p.guard().muteRemaining > 0)
        {
            EffectTest::fillSine (b, 200.0, rate, 0.5f, 0.0, blocks * 4800LL);
            juce::AudioBuffer<float> in;
            in.makeCopyOf (b);
            p.processBlock (b);
            ++blocks;
            EXPECT_EQ (b.getSample (1, 100), in.getSample (1, 100));
        }
        EXPECT_EQ (blocks, expectedMutes[trip] / 4800);
    }
    EXPECT_EQ (p.guard().escalation, 3);
}

TEST (ReverbEffect, FreezeInAClassicModeMaxesTheRoomAndAttenuatesTheInput)
{
    ReverbEffectProcessor p;
    p.setState (object ({{"mode", 0}, {"freeze", 1.0}, {"roomSize", 0.3}}));
    p.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 440.0, rate, 0.5f);
    p.processBlock (b);
    // Full freeze overrides the stored room size of 0.3 and removes the damping, so the room loses
    // very little. The input gain has to drop along with it. Both are worked out while a block is
    // processed, hence the processBlock call first.
    EXPECT_NEAR (p.classicParameters().roomSize, 1.0f, 1e-5f);
    EXPECT_EQ (p.classicParameters().damping, 0.0f);
    EXPECT_LT (p.lastInputGain(), 1.0f);
}

TEST (ReverbEffect, PlateToModulatedHallResizesButHallToShimmerKeepsThePlate)
{
    ReverbEffectProcessor p;
    p.setState (object ({{"mode", 1}}));
    p.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    p.processBlock (b);
    EXPECT_FLOAT_EQ (p.plateNetwork().getSize(), 1.0f);
    p.setState (object ({{"mode", 7}}));
    // The new size is read only after a block has run with the new mode.
    p.processBlock (b);
    EXPECT_FLOAT_EQ (p.plateNetwork().getSize(), 2.2f);

    // The tail carries on from Modulated Hall into Shimmer.
    b.clear();
    b.setSample (0, 0, 1.0f);
    p.processBlock (b);
    for (int k = 0; k < 40; ++k)
        b.clear(), p.processBlock (b);
    // The input is silent by now, and dry and shimmerAmount are 0, so anything heard in this block
    // is the tail that was already in the plate. A mode change that cleared or resized the network
    // would be likely to lose it.
    p.setState (object ({{"mode", 8}, {"shimmerAmount", 0.0}, {"dry", 0.0}}));
    b.clear();
    p.processBlock (b);
    EXPECT_GT (b.getMagnitude (0, 256), 0.0f);
}

TEST (ReverbEffect, GatedTailIsCutAfterHoldAndRelease)
{
    ReverbEffectProcessor p;
    p.setState (object ({{"mode", 5}, {"roomSize", 0.0}, {"dry", 0.0}, {"wet", 1.0}}));
    p.prepareToPlay (rate, 480);
    juce::AudioBuffer<float> b (2, 480);
    for (int k = 0; k < 10; ++k) // 100 ms of noise
    {
        // Seeding with the block number gives the same noise on each run, with different samples
        // from block to block.
        juce::Random r (k);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                b.setSample (c, i, r.nextFloat() - 0.5f);
        p.processBlock (b);
    }
    // 80 ms hold, then the 12 ms release reaches 0.0005 within about 91 ms: silence after 200 ms.
    float after = 0.0f;
    // With a 12 ms time constant the fall to 0.0005 takes 12 x ln (2000), about 91 ms, so hold and
    // release end near 171 ms. Blocks from k = 20 on start at 200 ms and must be exactly zero, not
    // just quiet.
    for (int k = 0; k < 40; ++k)
    {
        b.clear();
        p.processBlock (b);
        if (k >= 20)
            after = std::max (after, b.getMagnitude (0, 480));
        if (k == 4)
        {
            EXPECT_GT (b.getMagnitude (0, 480), 0.0f) << "still held at 40 ms";
        }
    }
    EXPECT_EQ (after, 0.0f);
}

TEST (ReverbEffect, EveryModeRendersRealtimeSafeWithStateChangesAndLongBlocks)
{
    ReverbEffectProcessor p;
    p.prepareToPlay (rate, 128);
    juce::AudioBuffer<float> b (2, 128), mono (1, 128), longBlock (2, 1000);
    long long t = 0;
    for (int mode = 0; mode < 10; ++mode)
    {
        p.setState (object ({{"mode", mode}, {"freeze", mode % 2 == 0 ? 0.5 : 0.0}, {"shimmerAmount", 0.7}}));
        // The ramp is fetched before the checker is armed, then switched on for every fourth
        // block, so that blocks with and without a ramp are both measured. One processor serves
        // all ten modes, so the work of changing mode falls inside the measured blocks as well.
        auto* ramp = p.getModulatableParameters()[0].ramp;
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 20; ++k, t += 128)
            {
                EffectTest::fillSine (b, 300.0, rate, 0.4f, 0.0, t);
                ramp->active = k % 4 == 0;
                ramp->pointCount = 2;
                p.processBlock (b);
            }
            EffectTest::fillSine (mono, 300.0, rate, 0.4f, 0.0, t);
            p.processBlock (mono);
            EffectTest::fillSine (longBlock, 300.0, rate, 0.4f, 0.0, t);
            p.processBlock (longBlock); // longer than prepared: rendered in pieces
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << mode << ": " << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (longBlock));
        EXPECT_TRUE (EffectTest::allFinite (mono));
    }
}
