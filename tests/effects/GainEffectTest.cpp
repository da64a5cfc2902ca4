/*
 * Feeds constant signals through GainEffectProcessor, so that each expected sample follows from
 * simple arithmetic. The tests cover reading the state from JSON, the gain ramp, silence at the
 * bottom of the range, channel swap and polarity, the DC blocker, and modulation. Gain changes
 * arrive in two ways: setState() starts a fixed-length ramp towards a target, while an active
 * parameter ramp shapes the gain over one block from its points.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/GainEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::object;

namespace
{
juce::AudioBuffer<float> constant (int channels, int n, float left, float right)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int i = 0; i < n; ++i)
    {
        // The right value is used only when a second channel exists, so mono cases can pass any
        // number for it.
        b.setSample (0, i, left);
        if (channels > 1)
            b.setSample (1, i, right);
    }
    return b;
}
} // namespace

TEST (GainState, ReadsClampsAndRoundTrips)
{
    struct Row
    {
        const char* json;
        float gainDb;
        bool swap, invL, invR, dc;
    };
    // Numbers are accepted as text, and 1 or 1.0 count as true. Unreadable text and a value that
    // is not an object fall back to the defaults rather than failing.
    const Row rows[] = {
        {"{}", 0.0f, false, false, false, false},
        {R"({"gainDb":35})", 20.0f, false, false, false, false},
        {R"({"gainDb":-100,"swapChannels":true})", -60.0f, true, false, false, false},
        {R"({"gainDb":"-6.5","invertLeft":1,"invertRight":true,"blockDc":1.0})", -6.5f, false, true, true, true},
        {R"({"gainDb":"abc"})", 0.0f, false, false, false, false},
        {R"("not an object")", 0.0f, false, false, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        GainEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto s = GainState::fromVar (p.getState());
        EXPECT_FLOAT_EQ (s.gainDb, row.gainDb);
        EXPECT_EQ (s.swapChannels, row.swap);
        EXPECT_EQ (s.invertLeft, row.invL);
        EXPECT_EQ (s.invertRight, row.invR);
        EXPECT_EQ (s.blockDc, row.dc);
        EXPECT_EQ (EffectTest::keysOf (p.getState()).joinIntoString (","),
                   "gainDb,swapChannels,invertLeft,invertRight,blockDc");
        // The whole state also packs into one word; unpacking and repacking must give the same
        // word, so no field is lost on the way.
        EXPECT_EQ (GainState::fromWord (s.toWord()).toWord(), s.toWord());
    }
}

TEST (GainEffect, RampLandsExactlyAfterFiveMilliseconds)
{
    GainEffectProcessor p;
    p.prepareToPlay (48000.0, 512);
    // 5 ms at 48 kHz is 0.005 x 48000 = 240 samples.
    EXPECT_EQ (p.rampLength(), 240);
    // Set after prepareToPlay(), the new gain is approached from 1 and not taken over at once.
    p.setState (object ({{"gainDb", -6.0}}));
    auto b = constant (2, 512, 1.0f, 1.0f);
    p.processBlock (b);
    const float target = std::pow (10.0f, -6.0f / 20.0f);
    // The target is about 0.501, so each step is about -0.00208. The first sample already carries
    // one step, which makes index 119 the 120th step and index 239 the last.
    const float step = (target - 1.0f) / 240.0f;
    EXPECT_NEAR (b.getSample (0, 0), 1.0f + step, 1e-6f);
    EXPECT_NEAR (b.getSample (0, 119), 1.0f + 120.0f * step, 1e-5f);
    // Compared without tolerance: the ramp has to end on the target itself, not on a sum of 240
    // rounded steps.
    EXPECT_EQ (b.getSample (1, 239), target) << "exactly on the ramp's last sample";
    EXPECT_EQ (b.getSample (0, 511), target);
    EXPECT_EQ (p.currentGain(), target);
}

TEST (GainEffect, MinusSixtyIsSilenceAndUnityLeavesTheBufferAlone)
{
    GainEffectProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto b = constant (2, 256, 0.3f, -0.2f);
    p.processBlock (b);
    EXPECT_EQ (b.getSample (0, 100), 0.3f);
    EXPECT_EQ (b.getSample (1, 100), -0.2f);
    p.setState (object ({{"gainDb", -60.0}}));
    // The ramp takes about 220 samples at 44.1 kHz, so it ends within the first block and the
    // second is silent throughout. The lowest setting means a gain of exactly 0, not the 0.001
    // that -60 dB would give.
    for (int k = 0; k < 2; ++k)
    {
        b = constant (2, 256, 0.3f, -0.2f);
        p.processBlock (b);
    }
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
}

TEST (GainEffect, SwapAndPolarity)
{
    struct Row
    {
        const char* json;
        int channels;
        float left, right;
    };
    // Polarity applies after the swap: with both swap and invertLeft, the left output is the
    // former right input negated, -0.2. On a mono buffer the swap and the right inversion have no
    // effect.
    const Row rows[] = {
        {R"({"swapChannels":true})", 2, 0.2f, 0.5f},
        {R"({"invertLeft":true})", 2, -0.5f, 0.2f},
        {R"({"invertRight":true})", 2, 0.5f, -0.2f},
        {R"({"swapChannels":true,"invertLeft":true})", 2, -0.2f, 0.5f},
        {R"({"swapChannels":true,"invertRight":true})", 1, 0.5f, 0.0f},
        {R"({"invertLeft":true,"invertRight":true})", 1, -0.5f, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        GainEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        p.prepareToPlay (48000.0, 64);
        auto b = constant (row.channels, 64, 0.5f, 0.2f);
        p.processBlock (b);
        EXPECT_EQ (b.getSample (0, 10), row.left);
        if (row.channels > 1)
        {
            EXPECT_EQ (b.getSample (1, 10), row.right);
        }
    }
}

TEST (GainEffect, DcBlockerRemovesOffsetAndSwitchingItOnClearsItsMemory)
{
    GainEffectProcessor p;
    p.setState (object ({{"blockDc", true}}));
    p.prepareToPlay (48000.0, 4800);
    auto b = constant (2, 4800, 0.5f, 0.5f);
    // Ten blocks make one second, long enough for the blocker's slow decay to bring the 0.5 offset
    // below 1e-4.
    for (int k = 0; k < 10; ++k)
    {
        b = constant (2, 4800, 0.5f, 0.5f);
        p.processBlock (b);
    }
    EXPECT_LT (std::abs (b.getSample (0, 4799)), 1e-4f);
    p.setState (object ({{"blockDc", false}}));
    b = constant (2, 16, 0.5f, 0.5f);
    p.processBlock (b);
    // With the previous input of 0.5 still in its memory, the blocker would see no change and give
    // nearly 0 here. Starting cleared, it treats 0.5 as a step and lets it through.
    p.setState (object ({{"blockDc", true}}));
    b = constant (2, 16, 0.5f, 0.5f);
    p.processBlock (b);
    EXPECT_EQ (b.getSample (0, 0), 0.5f) << "a fresh blocker passes the first step whole";
}

TEST (GainEffect, ModulatedGainRampsAcrossTheBlockAndRendersRealtimeSafe)
{
    GainEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    ASSERT_EQ (p.getModulatableParameters().size(), 1u);
    EXPECT_EQ (p.getModulatableParameters()[0].id, "gainDb");
    auto* ramp = p.getModulatableParameters()[0].ramp;
    ramp->active = true;
    ramp->pointCount = 2;
    ramp->points[0] = 0.0f;
    ramp->points[1] = -60.0f;
    auto b = constant (2, 128, 1.0f, 1.0f);
    p.processBlock (b);
    EXPECT_EQ (b.getSample (0, 0), 1.0f);
    // The gain is interpolated linearly, not in decibels: halfway from 0 to -60 dB it is 0.5,
    // whereas -30 dB would be about 0.03.
    EXPECT_NEAR (b.getSample (0, 64), 1.0f - 64.0f / 128.0f, 1e-5f);
    EXPECT_EQ (p.currentGain(), 0.0f);
    // An active ramp takes the place of the gain from the state, so it is switched off before the
    // state cases.
    ramp->active = false;

    const juce::var states[] = {object ({{"gainDb", 6.0}, {"swapChannels", true}}),
                                object ({{"gainDb", -3.0}, {"blockDc", true}, {"invertRight", true}})};
    for (const auto& s : states)
    {
        p.setState (s);
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 20; ++k)
            {
                EffectTest::fillSine (b, 100.0, 48000.0, 0.5f, 0.0, k * 128LL);
                // Every fifth block is modulated, so the armed loop covers both gain paths and the
                // changes between them.
                ramp->active = k % 5 == 0;
                p.processBlock (b);
            }
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    }
}
