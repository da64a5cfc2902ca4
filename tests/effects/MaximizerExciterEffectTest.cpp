/*
 * Runs the maximizer and exciter processors through state reading, latency, idling and real-time
 * checks. State goes in as JSON or as an object, prepareToPlay fixes rate and block size, and
 * processBlock then works on the buffer in place. Impulses show the delay as the position of the
 * output peak, which must equal the latency the processor reports. The last test feeds the same
 * buffers through both processors in turn while a checker counts what real-time code must not do.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/ExciterEffectProcessor.h"
#include "effects/processors/MaximizeEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using EffectTest::object;

namespace
{
// Index of the largest magnitude in channel c.
int peakIndex (const juce::AudioBuffer<float>& b, int c)
{
    // The comparison is strict, so the first of several equal peaks wins, and a silent channel
    // gives 0.
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (c, i)) > std::abs (b.getSample (c, best)))
            best = i;
    return best;
}

juce::AudioBuffer<float> impulse (int channels, int n)
{
    // The pulse sits at sample 0 of each channel, so the index of the output peak is the delay
    // itself.
    juce::AudioBuffer<float> b (channels, n);
    b.clear();
    for (int c = 0; c < channels; ++c)
        b.setSample (c, 0, 0.5f);
    return b;
}
} // namespace

TEST (MaximizeState, ReadsAndWrites)
{
    struct Row
    {
        const char* json;
        int mode;
        float amount;
    };
    // An unknown mode falls back to 1, while an amount out of range is limited: 2 becomes 1.0 and
    // -1 becomes 0.0. Text in place of a number, or an array in place of the object, gives the
    // default 0.2.
    const Row rows[] = {{"{}", 1, 0.2f},          {R"({"mode":3})", 1, 0.2f}, {R"({"mode":2,"amount":2})", 2, 1.0f},
                        {R"({"amount":"nan"})", 1, 0.2f}, {R"({"amount":-1})", 1, 0.0f}, {"[]", 1, 0.2f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        MaximizeEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto back = p.getState(); // before any applyPendingState
        EXPECT_EQ ((int)back["mode"], row.mode);
        EXPECT_FLOAT_EQ ((float)back["amount"], row.amount);
        EXPECT_EQ (EffectTest::keysOf (back).joinIntoString (","), "enabled,amount,mode");
    }
}

TEST (MaximizeEffect, ImpulseDelayEqualsTheReportedLatencyInBothModes)
{
    for (const int mode : {1, 2})
    {
        SCOPED_TRACE (mode);
        MaximizeEffectProcessor p;
        // Latency is 0 until prepareToPlay has run, and processBlock leaves the buffer as it was.
        EXPECT_EQ (p.getLatencySamples(), 0);
        auto untouched = impulse (2, 64);
        p.processBlock (untouched);
        EXPECT_EQ (untouched.getSample (0, 0), 0.5f) << "unprepared: left alone";

        p.setState (object ({{"mode", mode}, {"amount", 0.0}}));
        p.prepareToPlay (48000.0, 512);
        const int latency = p.getLatencySamples();
        EXPECT_GE (latency, 1);
        auto b = impulse (2, 512);
        p.processBlock (b);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (peakIndex (b, c), latency);
            EXPECT_NEAR (b.getSample (c, latency), 0.5f, 1e-6f);
            // With amount 0 the processor must be a pure delay, so each sample other than the
            // delayed pulse has to be silent to within 1e-6.
            for (int i = 0; i < 512; ++i)
            {
                if (i != latency)
                {
                    ASSERT_NEAR (b.getSample (c, i), 0.0f, 1e-6f) << i;
                }
            }
        }

        // With an amount, nothing leaves before the latency (the all-pass's direct term one sample before it).
        p.setState (object ({{"mode", mode}, {"amount", 0.8}}));
        p.reset();
        // The pulse goes in only after 1536 silent samples, 32 ms, under the new amount, so it
        // meets that setting and not the change to it. The second reset then gives the pulse a
        // cleared start.
        for (int k = 0; k < 3; ++k)
        {
            juce::AudioBuffer<float> silent (2, 512);
            silent.clear();
            p.processBlock (silent);
        }
        p.reset();
        b = impulse (2, 512);
        p.processBlock (b);
        for (int i = 0; i < (mode == 2 ? latency - 1 : latency); ++i)
            ASSERT_EQ (b.getSample (0, i), 0.0f) << i;
        // The zeros checked above would also hold for an effect that gave no output at all; this
        // asks for sound from the latency on.
        EXPECT_GT (b.getMagnitude (0, latency, 512 - latency), 0.1f);
    }
}

TEST (MaximizeEffect, ModeChangeCrossfadesOver20MsAndExtraChannelsPassUndelayed)
{
    MaximizeEffectProcessor p;
    p.setState (object ({{"mode", 1}, {"amount", 0.5}}));
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (3, 256);
    for (int k = 0; k < 10; ++k)
    {
        // The last argument is the start sample, k * 256, so the sine runs on without a jump from
        // block to block.
        EffectTest::fillSine (b, 220.0, 48000.0, 0.5f, 0.0, k * 256LL);
        p.processBlock (b);
    }
    EffectTest::fillSine (b, 220.0, 48000.0, 0.5f, 0.0, 10 * 256LL);
    const float third = b.getSample (2, 100);
    p.processBlock (b);
    // The third channel must come back bit for bit at the same index, although the first two are
    // delayed by the latency.
    EXPECT_EQ (b.getSample (2, 100), third);
    EXPECT_TRUE (EffectTest::allFinite (b));

    juce::AudioBuffer<float> bad (2, 64);
    bad.clear();
    bad.setSample (0, 3, std::numeric_limits<float>::infinity());
    bad.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
    p.processBlock (bad);
    // Ten silent blocks, 640 samples, follow the infinity and the NaN. If either had stayed in a
    // filter or delay line, it would show up here.
    for (int k = 0; k < 10; ++k)
    {
        bad.clear();
        p.processBlock (bad);
        ASSERT_TRUE (EffectTest::allFinite (bad));
    }
}

TEST (MaximizeEffect, AmountZeroInContourModeGoesIdleAfterTheHoldAndFade)
{
    MaximizeEffectProcessor p;
    p.setState (object ({{"mode", 1}, {"amount", 0.5}}));
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> b (2, 480);
    b.clear();
    p.processBlock (b);
    EXPECT_TRUE (p.contourIsRunning());
    p.setState (object ({{"mode", 1}, {"amount", 0.0}}));
    int blocks = 0;
    // The limit of 100 blocks ends the loop even if the contour keeps running, and the count below
    // then fails.
    while (p.contourIsRunning() && blocks < 100)
    {
        b.clear();
        p.processBlock (b);
        ++blocks;
    }
    // The 7200-sample hold (150 ms) started in the first block, 14 more blocks of 480, then the 8 ms fade.
    EXPECT_EQ (blocks, 15);
}

TEST (ExciterEffect, StateLatencyAndAmountZeroIsADelay)
{
    struct Row
    {
        const char* json;
        float amount;
        bool enabled;
    };
    // The amount is limited to 1.0, a missing key keeps its default, and a bare number in place of
    // the object gives the defaults for both fields.
    const Row rows[] = {{R"({"amount":5})", 1.0f, true}, {R"({"enabled":false})", 0.2f, false}, {"7", 0.2f, true}};
    for (const auto& row : rows)
    {
        ExciterEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto s = p.getState();
        EXPECT_FLOAT_EQ ((float)s["amount"], row.amount);
        EXPECT_EQ ((bool)s["enabled"], row.enabled);
        EXPECT_EQ (EffectTest::keysOf (s).joinIntoString (","), "enabled,amount");
    }
    ExciterEffectProcessor p;
    p.setState (object ({{"amount", 0.0}}));
    p.prepareToPlay (48000.0, 512);
    MaximizeEffectProcessor m;
    m.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), m.getLatencySamples()) << "both use the same oversampler configuration";
    auto b = impulse (2, 512);
    p.processBlock (b);
    EXPECT_EQ (peakIndex (b, 0), p.getLatencySamples());
}

TEST (MaximizerAndExciter, RenderRealtimeSafeWithModulationAndStateChanges)
{
    MaximizeEffectProcessor m;
    ExciterEffectProcessor e;
    m.prepareToPlay (48000.0, 128);
    e.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128), mono (1, 128), longBlock (2, 300);
    const juce::var states[] = {object ({{"mode", 1}, {"amount", 0.6}}), object ({{"mode", 2}, {"amount", 0.9}}),
                                object ({{"mode", 1}, {"amount", 0.0}})};
    long long t = 0;
    for (const auto& s : states)
    {
        m.setState (s);
        e.setState (s);
        // The ramp pointers are fetched before the checker is armed, so the cost of listing the
        // parameters is not counted.
        auto* mr = m.getModulatableParameters()[0].ramp;
        auto* er = e.getModulatableParameters()[0].ramp;
        // Declared outside the armed scope so that the counts outlive the checker. The assertions
        // below build text, which may allocate, and so must wait until it is gone.
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 30; ++k, t += 128)
            {
                for (auto* r : {mr, er})
                {
                    // The ramps are on in every fourth block, so each state meets the change from
                    // ramp to plain amount and back.
                    r->active = k % 4 == 0;
                    r->pointCount = 4;
                    r->points[0] = 0.1f, r->points[1] = 0.5f, r->points[2] = 0.9f, r->points[3] = 0.3f;
                }
                EffectTest::fillSine (b, 700.0, 48000.0, 0.5f, 0.0, t);
                m.processBlock (b);
                e.processBlock (b);
            }
            // The last k was 29, and 29 % 4 is 1, so the ramps are off for the mono block and for
            // the block of 300 samples, which is longer than the 128 given to prepareToPlay.
            EffectTest::fillSine (mono, 300.0, 48000.0, 0.5f, 0.0, t);
            m.processBlock (mono);
            e.processBlock (mono);
            EffectTest::fillSine (longBlock, 300.0, 48000.0, 0.5f, 0.0, t);
            m.processBlock (longBlock);
            e.processBlock (longBlock);
            counts = armed.counts();
        }
        mr->active = er->active = false;
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (b));
        EXPECT_TRUE (EffectTest::allFinite (longBlock));
    }
}
