/*
 * Checks the filter at two levels: FilterKernel against closed-form formulas, and
 * FilterEffectProcessor for its output guard, state limits and real-time behaviour. The response
 * tests send a sine through the kernel, measure the settled gain in decibels and compare it with
 * the analog prototype at the warped frequency. The drive test looks at a single sample from a
 * filter at rest, where the expected value can be computed directly. Processor tests set a state,
 * prepare, then process consecutive blocks in place.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/FilterEffectProcessor.h"

#include <gtest/gtest.h>

#include <complex>

using EffectTest::object;

namespace
{
// The analog second-order prototype at the frequency the trapezoidal design
// maps to f: Omega = tan(pi f / fs) / tan(pi fc / fs).
double prototypeDb (int type, double f, double fc, double q, double fs)
{
    // Frequency is expressed relative to the cutoff after warping, so w is 1 at f = fc whatever
    // the sample rate.
    const double w =
        std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * fc / fs);
    const std::complex<double> s (0.0, w);
    // At w = 1 the terms s * s and 1 cancel, leaving |d| = 1 / q. A low-pass with q = 20 therefore
    // peaks at a gain of 20, about 26 dB.
    const auto d = s * s + s / q + 1.0;
    const std::complex<double> num = type == 0   ? 1.0
                                     : type == 1 ? s * s
                                     : type == 2 ? s
                                                 : s * s + 1.0; // the band-pass peaks at Q
    return 20.0 * std::log10 (std::abs (num / d));
}

double kernelGainDb (FilterKernel& k, double hz, double fs)
{
    juce::AudioBuffer<float> b (2, 24000);
    EffectTest::fillSine (b, hz, fs, 0.25f);
    k.process (b);
    double in = 0.0, out = 0.0;
    // The first half second is left out so that the start-up transient has decayed. The remaining
    // quarter second holds a whole number of half cycles for the frequencies used here (62.5
    // cycles at 250 Hz), so both power sums cover complete periods. Comparing power rather than
    // samples makes the filter's phase shift irrelevant.
    for (int i = 12000; i < 24000; ++i)
    {
        const double x = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / fs);
        in += x * x;
        out += (double)b.getSample (0, i) * b.getSample (0, i);
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (FilterKernel, ResponsesMatchTheAnalogPrototypes)
{
    struct Case
    {
        int type;
        float resonance;
        double hz;
    };
    const Case cases[] = {{0, 0.0f, 1000.0}, {0, 0.0f, 250.0}, {0, 0.3f, 2000.0}, {0, 0.0f, 5000.0},
                          {1, 0.0f, 1000.0}, {1, 0.2f, 300.0}, {2, 0.5f, 1000.0}, {2, 0.5f, 1500.0},
                          {3, 0.0f, 3000.0}, {0, 1.0f, 1000.0}};
    for (const auto& c : cases)
    {
        FilterKernel k;
        k.cutoff = 1000.0f;
        k.resonance = c.resonance;
        k.filterType = c.type;
        k.prepare (48000.0);
        // Resonance 0..1 maps linearly to Q 0.5..20; for example 0.3 gives 6.35.
        const double q = 19.5 * c.resonance + 0.5;
        EXPECT_NEAR (kernelGainDb (k, c.hz, 48000.0), prototypeDb (c.type, c.hz, 1000.0, q, 48000.0), 0.1)
            << "type " << c.type << " r " << c.resonance << " at " << c.hz;
    }
    // Two stages: the product of both sections.
    FilterKernel k;
    k.cutoff = 1000.0f;
    k.slope = 1;
    k.resonance = 0.5f;
    k.prepare (48000.0);
    const auto [q1, q2] = filterStageQPair (0.5f, 0, 0);
    // The stages run in series, so their gains multiply, which in decibels is a sum.
    EXPECT_NEAR (kernelGainDb (k, 2000.0, 48000.0),
                 prototypeDb (0, 2000.0, 1000.0, q1, 48000.0) + prototypeDb (0, 2000.0, 1000.0, q2, 48000.0), 0.1);
}

TEST (FilterKernel, DampingAndCutoffLimits)
{
    FilterKernel k;
    k.resonance = 1.0f;
    // A damping is 1 / Q, so full resonance on one stage, Q = 20, gives 0.05.
    EXPECT_DOUBLE_EQ (k.dampings().first, 1.0 / 20.0);
    k.character = 3;
    // Character 3 scales Q by 0.6: 20 becomes 12 here, and further down the two-stage pair 14 and
    // 8 becomes 8.4 and 4.8.
    EXPECT_DOUBLE_EQ (k.dampings().first, 1.0 / 12.0);
    k.character = 0;
    k.slope = 1;
    EXPECT_NEAR (1.0 / k.dampings().first, 14.0, 1e-9);
    EXPECT_NEAR (1.0 / k.dampings().second, 8.0, 1e-9);
    k.character = 3;
    EXPECT_NEAR (1.0 / k.dampings().first, 8.4, 1e-9);
    EXPECT_NEAR (1.0 / k.dampings().second, 4.8, 1e-9);
    k.character = 0;
    k.filterType = 3;
    // Type 3 does not use the lowered second-stage Q: with two stages it still has 20 where type 0
    // has 8.
    EXPECT_NEAR (1.0 / k.dampings().second, 20.0, 1e-9);

    k.cutoff = 20000.0f;
    k.prepare (44100.0);
    EXPECT_FLOAT_EQ (k.targetCutoff(), 20000.0f);
    k.prepare (32000.0);
    // The upper limit follows the sample rate at 0.49 of it: 0.49 x 32000 = 15680. At 44100 that
    // would be 21609, so the 20 kHz setting passed unchanged above.
    EXPECT_FLOAT_EQ (k.targetCutoff(), 15680.0f);
    k.cutoff = 5.0f;
    // The lower limit applies to a cutoff changed after prepare() too, without a second call.
    EXPECT_FLOAT_EQ (k.targetCutoff(), 20.0f);
}

TEST (FilterKernel, DriveBlendsTheSaturatedSignal)
{
    // A band-pass far above its cutoff passes almost nothing, so compare the drive stage through a
    // wide-open low-pass: one sample, states at rest.
    const auto first = [] (float drive)
    {
        FilterKernel k;
        k.cutoff = 20000.0f;
        k.drive = drive;
        k.prepare (48000.0);
        SvfState reference;
        const double g = std::tan (juce::MathConstants<double>::pi * 20000.0 / 48000.0);
        juce::AudioBuffer<float> b (1, 1);
        b.setSample (0, 0, 0.5f);
        k.process (b);
        // The reference filter gets a unit input from rest. Because the filter is linear, the
        // kernel's first output is the driven sample times this response, which isolates the drive
        // stage.
        return std::pair<double, double>{b.getSample (0, 0), svfTick (reference, 1.0, g, 2.0, 0, 0)};
    };
    const double gDrive = std::pow (10.0, 0.8 * 0.02);
    // Dividing by tanh (gDrive) keeps an input of 1 at 1, so drive bends the curve without raising
    // full scale.
    const double y = std::tanh (gDrive * 0.5) / std::tanh (gDrive);
    const auto [out, unitResponse] = first (0.02f);
    // The share of the saturated signal is drive / 0.05: 0.02 gives 0.4, and 0.05 below gives the
    // saturated signal alone.
    EXPECT_NEAR (out, (0.5 + (y - 0.5) * 0.4) * unitResponse, 1e-6);
    const double gFull = std::pow (10.0, 0.8 * 0.05);
    const auto [full, unit2] = first (0.05f);
    EXPECT_NEAR (full, std::tanh (gFull * 0.5) / std::tanh (gFull) * unit2, 1e-6);
}

TEST (FilterEffect, GuardHoldsResonantPeaksToTheInputAndRecovers)
{
    FilterEffectProcessor filter;
    filter.setState (object ({{"cutoff", 1000.0}, {"resonance", 1.0}}));
    filter.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> b (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        // The start offset keeps the sine continuous across blocks; a phase jump at each edge
        // would excite the resonance with clicks. Unguarded, 0.1 at a Q of 20 would build up to
        // about 2.
        EffectTest::fillSine (b, 1000.0, 48000.0, 0.1f, 0.0, block * 512LL);
        filter.processBlock (b);
    }
    EXPECT_LT (filter.getGuardGain(), 0.2f) << "a Q of 20 at the cutoff is pulled down";
    EXPECT_LT (b.getMagnitude (0, 0, 512), 0.12f);

    // Once the resonance has rung out, each silent block reopens the guard with the 30 ms constant.
    for (int block = 0; block < 6; ++block)
    {
        // processBlock works in place and leaves the filter's ringing in the buffer, so it has to
        // be cleared again before each silent block.
        b.clear();
        filter.processBlock (b);
    }
    b.clear();
    const float before = filter.getGuardGain();
    // The guard must still be clearly below 1, or the rise checked next would be too small to
    // prove anything.
    ASSERT_LT (before, 0.9f);
    filter.processBlock (b);
    // One 512-sample block lasts 10.7 ms, which closes about 30 % of the distance to 1: a gain of
    // 0.5 would rise to about 0.65.
    const float rising = (float)(1.0 - std::exp (-(512.0 / 48000.0) / 0.03));
    EXPECT_NEAR (filter.getGuardGain(), before + (1.0f - before) * rising, 1e-6);
}

TEST (FilterState, LimitsAndKeys)
{
    const auto s = FilterState::fromVar (
        object ({{"cutoff", 5.0}, {"filterType", 9}, {"slope", 4}, {"character", -1}, {"resonance", 2.0}}));
    EXPECT_FLOAT_EQ (s.cutoff, 20.0f);
    EXPECT_EQ (s.filterType, 3);
    EXPECT_EQ (s.slope, 1);
    EXPECT_EQ (s.character, 0);
    EXPECT_FLOAT_EQ (s.resonance, 1.0f);
    FilterEffectProcessor filter;
    filter.setState (s.toVar());
    const juce::StringArray keys{"enabled", "cutoff", "resonance", "drive", "filterType", "slope", "character"};
    EXPECT_EQ (EffectTest::keysOf (filter.getState()), keys);
    // getState() already reports the new state although neither applyPendingState() nor a block
    // has run.
    EXPECT_EQ ((int)filter.getState()["filterType"], 3);
}

TEST (FilterEffect, BlocksNeitherAllocateNorLock)
{
    FilterEffectProcessor filter;
    filter.setState (object ({{"cutoff", 300.0}, {"slope", 1}, {"character", 2}, {"drive", 0.4}}));
    filter.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        // Setup stays outside this scope because it may allocate. The counts are copied out before
        // the checker is destroyed, and the expectations follow afterwards because building a
        // failure message allocates.
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            EffectTest::fillSine (b, 200.0, 48000.0, 0.5f, 0.0, block * 128LL);
            filter.applyPendingState();
            filter.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (EffectTest::allFinite (b));
}
