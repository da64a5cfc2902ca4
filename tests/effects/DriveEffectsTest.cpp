/*
 * Tests the bitcrusher and overdrive effects, from reading their saved settings to the samples
 * they put out. Settings go in as an object through setState, prepareToPlay gives the rate and
 * block size, and processBlock then works in place, so a test that needs the input afterwards
 * keeps a copy or a sample of it. Expected values are worked out by hand where the result is
 * exact; elsewhere levels, run lengths or a reference oversampler are compared. The last test runs
 * both effects in a row under the realtime checker.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/BitcrusherEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using EffectTest::object;

namespace
{
juce::AudioBuffer<float> monoOf (const std::vector<float>& v)
{
    juce::AudioBuffer<float> b (1, (int)v.size());
    for (size_t i = 0; i < v.size(); ++i)
        b.setSample (0, (int)i, v[i]);
    return b;
}

// Covers samples [from, to), which lets callers skip the start of a render while filters settle.
// The range must not be empty, since 0 / 0 would give NaN.
double rms (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double)b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (s / (to - from));
}
} // namespace

TEST (BitcrusherState, ReadsOlderNoiseLayoutAndLimits)
{
    // A state with "jitter" but no "noise" is taken as the older layout: its jitter value becomes
    // the noise and the jitter itself is 0. Once both keys are there, each keeps its own value.
    const auto older = BitcrusherState::fromVar (object ({{"jitter", 0.4}}));
    EXPECT_FLOAT_EQ (older.noise, 0.4f);
    EXPECT_FLOAT_EQ (older.jitter, 0.0f);
    const auto both = BitcrusherState::fromVar (object ({{"jitter", 0.4}, {"noise", 0.2}}));
    EXPECT_FLOAT_EQ (both.noise, 0.2f);
    EXPECT_FLOAT_EQ (both.jitter, 0.4f);
    // NaN falls back to 8 bits, while finite values outside the range move to the nearest limit:
    // 100 Hz to 1000, noise 3 to 1.
    const auto wild = BitcrusherState::fromVar (
        object ({{"bitDepth", std::numeric_limits<double>::quiet_NaN()}, {"sampleRate", 100.0}, {"noise", 3.0}}));
    EXPECT_FLOAT_EQ (wild.bitDepth, 8.0f);
    EXPECT_FLOAT_EQ (wild.sampleRate, 1000.0f);
    EXPECT_FLOAT_EQ (wild.noise, 1.0f);
    EXPECT_FLOAT_EQ (BitcrusherState::fromVar ("not an object").sampleRate, 5000.0f);
    const juce::StringArray keys{"enabled", "bitDepth", "sampleRate", "noise", "jitter", "preventAliasing"};
    EXPECT_EQ (EffectTest::keysOf (both.toVar()), keys);
    // The round trip depends on toVar writing "noise" as well; without that key the jitter would
    // be read back as noise.
    EXPECT_FLOAT_EQ (BitcrusherState::fromVar (both.toVar()).jitter, 0.4f);
}

TEST (BitcrusherEffect, QuantisesAndHoldsSilenceAtZero)
{
    BitcrusherEffectProcessor crusher;
    // The held rate equals the playback rate, so each input sample gets its own output and can be
    // checked by index.
    crusher.setState (object ({{"bitDepth", 1.0}, {"sampleRate", 48000.0}}));
    crusher.prepareToPlay (48000.0, 64);
    // 2^-16 = 1.53e-5 and 2^-14 = 6.1e-5 bound the silence gate.
    auto b = monoOf ({0.3f, -0.3f, 0.9f, -0.001f, 1.0e-5f, 5.0e-5f, 1.0e-4f, -2.0f});
    crusher.processBlock (b);
    // One bit leaves only the levels 0.5 and -0.5, so without the gate even silence would come out
    // at half scale. 1.0e-5 is below both bounds; 5.0e-5 lies between them and is still 0 straight
    // after a gated sample; 1.0e-4 is above both and sounds again. The input -2.0 is limited
    // first, as floor(-2) + 0.5 would give -1.5.
    const float expected[] = {0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, -0.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (b.getSample (0, i), expected[i]) << i;

    crusher.setState (object ({{"bitDepth", 3.0}, {"sampleRate", 48000.0}}));
    crusher.reset();
    auto c = monoOf ({0.1f, 0.3f, -0.1f, 0.99f, -1.0f});
    crusher.processBlock (c);
    // Four levels a side: (floor(x * 4) + 0.5) / 4.
    const float three[] = {0.125f, 0.375f, -0.125f, 0.875f, -0.875f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (c.getSample (0, i), three[i]) << i;
}

TEST (BitcrusherEffect, HoldsAtTheLowerRateAcrossBlocks)
{
    const auto render = [] (std::initializer_list<int> blocks)
    {
        BitcrusherEffectProcessor crusher;
        crusher.setState (object ({{"bitDepth", 16.0}, {"sampleRate", 5000.0}}));
        crusher.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> out (1, 441);
        int start = 0;
        for (int n : blocks)
        {
            juce::AudioBuffer<float> b (1, n);
            // The phase runs on from start, so the split render gets the same input as the whole
            // one. Any difference then comes from hold state lost at a block edge.
            for (int i = 0; i < n; ++i)
                b.setSample (0, i, 0.5f * std::sin (0.01f * (float)(start + i)) + 0.25f);
            crusher.processBlock (b);
            out.copyFrom (0, start, b, 0, 0, n);
            start += n;
        }
        return out;
    };
    const auto whole = render ({441});
    // The sizes must add up to 441, the length of out, so that every compared sample has been
    // written.
    const auto split = render ({100, 200, 141});
    for (int i = 0; i < 441; ++i)
        ASSERT_EQ (whole.getSample (0, i), split.getSample (0, i)) << i;
    // 5000 / 44100: runs of 8 or 9 samples, 50 values in 441 samples.
    int runs = 1, length = 1;
    for (int i = 1; i < 441; ++i)
    {
        // A new run shows only as a changed value, so neighbouring held values have to differ
        // after 16-bit rounding. The last run is counted but its length is not checked, because
        // the end of the buffer may cut it short.
        if (whole.getSample (0, i) == whole.getSample (0, i - 1))
        {
            ++length;
            continue;
        }
        EXPECT_TRUE (length == 8 || length == 9) << "run ending at " << i << " is " << length;
        ++runs;
        length = 1;
    }
    EXPECT_EQ (runs, 50);
}

TEST (BitcrusherEffect, AntiAliasingSmoothsTheHeldInput)
{
    BitcrusherEffectProcessor plain, filtered;
    plain.setState (object ({{"bitDepth", 16.0}, {"sampleRate", 2000.0}}));
    filtered.setState (object ({{"bitDepth", 16.0}, {"sampleRate", 2000.0}, {"preventAliasing", true}}));
    juce::AudioBuffer<float> a (2, 4800), b (2, 4800);
    // Held at 2000 Hz, anything above 1000 Hz folds down into the audible range. The plain crusher
    // keeps the 12345 Hz tone's level that way, while the filter removes most of it before the
    // hold.
    EffectTest::fillSine (a, 12345.0, 48000.0, 0.5f);
    b.makeCopyOf (a);
    plain.prepareToPlay (48000.0, 4800);
    filtered.prepareToPlay (48000.0, 4800);
    plain.processBlock (a);
    filtered.processBlock (b);
    // The first 480 samples, 10 ms, are left out while the filter settles.
    EXPECT_LT (rms (b, 0, 480, 4800), 0.5 * rms (a, 0, 480, 4800));
}

TEST (OverdriveState, LimitsAndShapers)
{
    EXPECT_EQ (OverdriveState::fromVar (object ({{"model", 7}})).model, 4);
    EXPECT_FLOAT_EQ (OverdriveState::fromVar (object ({{"gainDb", 40.0}})).gainDb, 12.0f);
    const juce::StringArray keys{"enabled", "model", "drive", "tone", "gainDb"};
    EXPECT_EQ (EffectTest::keysOf (OverdriveState().toVar()), keys);
    // The arguments are model, input sample and drive.
    EXPECT_NEAR (overdriveCurve (1, 0.5f, 0.0f), 0.2636842f, 1e-6);
    EXPECT_NEAR (overdriveCurve (1, 0.01f, 1.0f), 0.50100f, 1e-5); // driven into the 0.95 clamp
    EXPECT_NEAR (overdriveCurve (2, 0.0f, 0.5f), 0.0f, 1e-7);
    EXPECT_NEAR (overdriveCurve (2, 0.1f, 1.0f), 0.4963633f, 1e-6);
    EXPECT_NEAR (overdriveCurve (3, 0.1f, 0.0f), 0.1734024f, 1e-6);
    EXPECT_NEAR (overdriveCurve (4, -0.5f, 0.0f), -0.4436798f, 1e-6);
    EXPECT_NEAR (overdriveCurve (4, 0.2f, 1.0f), 0.9999391f, 1e-6);
}

TEST (OverdriveEffect, GainChannelsNaNAndLatency)
{
    const auto level = [] (float gainDb)
    {
        OverdriveEffectProcessor od;
        od.setState (object ({{"model", 1}, {"drive", 0.0}, {"gainDb", gainDb}}));
        od.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> b (2, 4096);
        EffectTest::fillSine (b, 1000.0, 48000.0, 0.2f);
        od.processBlock (b);
        return rms (b, 0, 2048, 4096);
    };
    // Dividing two renders cancels what the shaper does to the level and leaves the gain alone:
    // 10^(12 / 20) is about 3.98.
    EXPECT_NEAR (level (12.0f) / level (0.0f), std::pow (10.0, 12.0 / 20.0), 0.01);

    OverdriveEffectProcessor od;
    od.setState (object ({{"model", 0}, {"drive", 0.5}}));
    od.prepareToPlay (48000.0, 256);
    // Two channels and two doubling stages, so four times the rate. The filter's delay is not a
    // whole number of samples here, hence the rounding. These arguments have to match the
    // processor's own oversampler for the latencies to agree.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              false);
    reference.initProcessing (256);
    EXPECT_EQ (od.getLatencySamples(), (int)std::lround (reference.getLatencyInSamples()));

    juce::AudioBuffer<float> surround (3, 1000);
    EffectTest::fillSine (surround, 500.0, 48000.0, 0.5f);
    // A NaN that got into a recursive filter would stay in its state and spoil everything after
    // it, so one bad sample early on tests the whole buffer.
    surround.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    const float third = surround.getSample (2, 300);
    // Blocks of 256 leave a last piece of 232 samples. The third channel has to pass unchanged,
    // and sample 300 checks it in the second piece.
    od.processBlock (surround); // longer than the prepared block: cut into chunks
    EXPECT_TRUE (EffectTest::allFinite (surround));
    EXPECT_EQ (surround.getSample (2, 300), third);
    EXPECT_GT (rms (surround, 0, 500, 1000), 0.05);
    EXPECT_GT (od.getInputPeak(), 0.4f);

    juce::AudioBuffer<float> mono (1, 256);
    EffectTest::fillSine (mono, 500.0, 48000.0, 0.5f);
    const float before = mono.getSample (0, 200);
    od.processBlock (mono);
    EXPECT_NE (mono.getSample (0, 200), before) << "a mono track is processed";
}

TEST (DriveEffects, BlocksNeitherAllocateNorLock)
{
    BitcrusherEffectProcessor crusher;
    // Noise, jitter and the filter are all switched on so that their code runs under the checker
    // too.
    crusher.setState (object ({{"noise", 0.5}, {"jitter", 0.5}, {"preventAliasing", true}}));
    crusher.prepareToPlay (48000.0, 128);
    OverdriveEffectProcessor od;
    od.setState (object ({{"model", 0}, {"drive", 0.7}}));
    od.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        // Both processors and the buffer are set up before this point, since preparing may
        // allocate. fillSine runs inside the scope, so it must not allocate or lock either.
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 128LL);
            crusher.processBlock (b);
            od.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
