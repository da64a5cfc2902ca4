/*
 * Measures the equaliser chain from outside with sines and from inside through its coefficients,
 * to fix the band designs, their limits and what an update may touch while audio runs. Most tests
 * build a chain with prepared(), then either run a sine through sineGainDb() or compare the values
 * from rawOf(). A chain keeps its filter state from one process() call to the next, so repeated
 * measurements on one chain follow on from each other.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/eq/ParametricEqChain.h"

#include <gtest/gtest.h>

namespace
{
EqChainSettings oneBand (EqChainBand band)
{
    // Only band 0 is counted, so whatever the other slots hold by default stays out of the sound.
    EqChainSettings s;
    s.bandCount = 1;
    s.bands[0] = band;
    return s;
}

// Gain in dB of a steady sine through the chain (the first 4800 samples settle).
double sineGainDb (ParametricEqChain& chain, double hz, double rate = 48000.0)
{
    juce::AudioBuffer<float> b (2, 9600);
    EffectTest::fillSine (b, hz, rate, 0.5f);
    chain.process (b);
    double in = 0.0, out = 0.0;
    // process() works in place, so the input is computed again here instead of being read back.
    // The 4800 samples last 0.1 s at 48 kHz, which holds whole cycles of the frequencies used (20
    // Hz gives two), so the sums do not depend on where a cycle is cut.
    for (int i = 4800; i < 9600; ++i)
    {
        const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        in += x * x;
        // Reading the second channel shows that the filters beyond channel 0 are set up too; the
        // buffer must have two channels.
        out += (double)b.getSample (1, i) * b.getSample (1, i);
    }
    // These are sums of squares, thus power, which takes a factor of 10 and not 20.
    return 10.0 * std::log10 (out / in);
}

ParametricEqChain prepared (const EqChainSettings& s, double rate = 48000.0, juce::uint32 channels = 2)
{
    ParametricEqChain chain;
    // The chain gets its rate before its settings, because the coefficients of a band depend on
    // both.
    chain.prepare ({rate, 9600, channels});
    chain.setSettings (s);
    return chain;
}

std::array<float, 5> rawOf (const ParametricEqChain& chain, int band, int channel = 0)
{
    // JUCE stores a second-order filter as b0, b1, b2, a1, a2, already divided by a0, so five
    // values describe it fully.
    const auto* c = chain.filter (band, channel).coefficients->getRawCoefficients();
    return {c[0], c[1], c[2], c[3], c[4]};
}

} // namespace

TEST (ParametricEqChain, BandResponsesAtTheirCorners)
{
    // Each design meets its analog prototype exactly at the corner frequency.
    struct Case
    {
        // Fields are type, frequency, Q, gain in dB and enabled. Type 0 is the high-pass, 1 the
        // low-pass, 2 the bell, 3 and 4 the shelves and 5 the notch. For the two passes the gain
        // at the corner equals Q: 20 log10 (0.707107) is -3.0103 dB.
        EqChainBand band;
        double hz, expectedDb;
    };
    const Case cases[] = {
        {{2, 1000.0f, 1.0f, 6.0f, true}, 1000.0, 6.0},
        {{2, 1000.0f, 2.0f, -9.0f, true}, 1000.0, -9.0},
        {{1, 2000.0f, 0.707107f, 0.0f, true}, 2000.0, -3.0103},
        {{0, 500.0f, 0.707107f, 0.0f, true}, 500.0, -3.0103},
        {{3, 200.0f, 0.707107f, 12.0f, true}, 200.0, 6.0}, // shelves pass half their gain at the corner
        {{4, 5000.0f, 0.707107f, -10.0f, true}, 5000.0, -5.0},
        {{6, 1000.0f, 1.0f, 0.0f, true}, 1000.0, 0.0},
        {{2, 1000.0f, 1.0f, 6.0f, true}, 20.0, 0.0}, // a bell far from its centre is flat
    };
    for (const auto& c : cases)
    {
        auto chain = prepared (oneBand (c.band));
        EXPECT_NEAR (sineGainDb (chain, c.hz), c.expectedDb, 0.1) << "type " << c.band.type << " at " << c.hz;
    }
    auto notch = prepared (oneBand ({5, 1000.0f, 1.0f, 0.0f, true}));
    // An ideal notch lets nothing through at its centre, which has no finite value in dB, so only
    // an upper bound can be tested.
    EXPECT_LT (sineGainDb (notch, 1000.0), -40.0);
}

TEST (ParametricEqChain, DesignLimits)
{
    using D = juce::dsp::IIR::ArrayCoefficients<float>;
    // The frequency is held to 0.49 of the rate, below the Nyquist limit: 0.49 x 44100 is 21609.
    // JUCE takes the gain as a linear factor, so 3 dB becomes about 1.41.
    EXPECT_EQ (makeEqBandBiquad ({2, 30000.0f, 1.0f, 3.0f, true}, 44100.0),
               (D::makePeakFilter (44100.0, 21609.0f, 1.0f, std::pow (10.0f, 3.0f / 20.0f))));
    // The lower limit is 10 Hz, and the next two lines show Q held between 0.05 and 20.
    EXPECT_EQ (makeEqBandBiquad ({1, 5.0f, 0.707f, 0.0f, true}, 44100.0), (D::makeLowPass (44100.0, 10.0f, 0.707f)));
    EXPECT_EQ (makeEqBandBiquad ({0, 100.0f, 0.0f, 0.0f, true}, 48000.0), (D::makeHighPass (48000.0, 100.0f, 0.05f)));
    EXPECT_EQ (makeEqBandBiquad ({0, 100.0f, 50.0f, 0.0f, true}, 48000.0), (D::makeHighPass (48000.0, 100.0f, 20.0f)));
    // An unknown type is designed as a bell.
    EXPECT_EQ (makeEqBandBiquad ({9, 700.0f, 1.0f, 4.0f, true}, 48000.0),
               makeEqBandBiquad ({2, 700.0f, 1.0f, 4.0f, true}, 48000.0));
    // A zero rate designs at 44.1 kHz.
    EXPECT_EQ (makeEqBandBiquad ({1, 1000.0f, 1.0f, 0.0f, true}, 0.0), (D::makeLowPass (44100.0, 1000.0f, 1.0f)));
}

TEST (ParametricEqChain, SilencedBellStaysFinite)
{
    // -120 dB is a linear gain of 0; the bell's design would divide by it.
    auto chain = prepared (oneBand ({2, 1000.0f, 1.0f, -120.0f, true}));
    for (float c : rawOf (chain, 0))
        EXPECT_TRUE (std::isfinite (c));
    juce::AudioBuffer<float> b (2, 9600);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.5f);
    chain.process (b);
    EXPECT_TRUE (EffectTest::allFinite (b));
    // This runs on the same chain as the block above. Had a non-finite value entered the filter's
    // feedback it would have stayed there and spoiled this measurement too.
    EXPECT_LT (sineGainDb (chain, 1000.0), -60.0);
    // Shelves at zero gain design to silence without faults.
    auto shelf = prepared (oneBand ({3, 1000.0f, 0.7f, -120.0f, true}));
    EXPECT_LT (sineGainDb (shelf, 50.0), -60.0);
}

TEST (ParametricEqChain, DisabledAndUncountedBandsAreSkipped)
{
    EqChainSettings s;
    s.bandCount = 2;
    // If this band were heard the result would be 18 dB, and with the uncounted third band 24 dB;
    // exactly 6 dB shows that only the second one runs.
    s.bands[0] = {2, 1000.0f, 1.0f, 12.0f, false};
    s.bands[1] = {2, 1000.0f, 1.0f, 6.0f, true};
    s.bands[2] = {2, 1000.0f, 1.0f, 6.0f, true}; // beyond the count
    auto chain = prepared (s);
    EXPECT_NEAR (sineGainDb (chain, 1000.0), 6.0, 0.1);

    // A disabled band's coefficients still follow its settings.
    const auto before = rawOf (chain, 0);
    s.bands[0].gainDb = -12.0f;
    chain.updateSettings (s);
    EXPECT_NE (rawOf (chain, 0), before);

    s.bandCount = 20; // acts as 8
    chain.setSettings (s);
    EXPECT_EQ (chain.getSettings().bandCount, 8);
}

TEST (ParametricEqChain, UpdateRewritesOnlyChangedBandsInPlace)
{
    EqChainSettings s;
    s.bandCount = 2;
    s.bands[0] = {2, 500.0f, 1.0f, 3.0f, true};
    s.bands[1] = {4, 8000.0f, 0.7f, -4.0f, true};
    auto chain = prepared (s);
    // The bare address is kept only to be compared. As long as it stays the same, new values were
    // written into the existing object and none was swapped in.
    const auto* object0 = chain.filter (0, 0).coefficients.get();
    const auto band1 = rawOf (chain, 1);

    chain.updateSettings (s);
    EXPECT_EQ (chain.filter (0, 0).coefficients.get(), object0);

    s.bands[0].gainDb = 9.0f;
    chain.updateSettings (s);
    EXPECT_EQ (chain.filter (0, 0).coefficients.get(), object0) << "rewritten in place";
    EXPECT_EQ (rawOf (chain, 1), band1);
    // The new values equal a fresh design, normalised.
    const auto raw = makeEqBandBiquad (s.bands[0], 48000.0);
    const auto now = rawOf (chain, 0);
    // The raw design has six values with a0 at index 3, while the filter holds five without it.
    // That shifts the feedback terms by one: raw[4] ends up in now[3].
    EXPECT_FLOAT_EQ (now[0], raw[0] / raw[3]);
    EXPECT_FLOAT_EQ (now[3], raw[4] / raw[3]);
    EXPECT_FLOAT_EQ (now[4], raw[5] / raw[3]);
    EXPECT_EQ (rawOf (chain, 0, 1), now);
}

TEST (ParametricEqChain, UpdateKeepsFilterStateSoAudioContinues)
{
    auto s = oneBand ({2, 1000.0f, 1.0f, 6.0f, true});
    auto a = prepared (s);
    auto b = prepared (s);
    // The chains are prepared for two channels but get one, so a buffer with fewer channels must
    // be accepted as well.
    juce::AudioBuffer<float> x (1, 256), y (1, 256);
    EffectTest::fillSine (x, 300.0, 48000.0, 0.5f);
    y.makeCopyOf (x);
    a.process (x);
    b.process (y);
    // Identical settings through updateSettings: both chains stay sample-identical.
    b.updateSettings (s);
    // The offset equals the length of the first block, so the second block carries the sine on.
    EffectTest::fillSine (x, 300.0, 48000.0, 0.5f, 0.0, 256);
    y.makeCopyOf (x);
    a.process (x);
    b.process (y);
    // Both chains do the same arithmetic on the same samples, so exact equality can be asked for.
    // If the update had cleared the state of b, the start of this block would differ.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (x.getSample (0, i), y.getSample (0, i)) << i;
}

TEST (ParametricEqChain, MoreChannelsResizeEveryBand)
{
    auto chain = prepared (oneBand ({2, 1000.0f, 1.0f, 6.0f, true}));
    EXPECT_EQ (chain.getNumChannels(), 2u);
    // One channel more than the chain was prepared for: process() itself has to add the filters.
    juce::AudioBuffer<float> b (3, 9600);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.5f);
    chain.process (b);
    EXPECT_EQ (chain.getNumChannels(), 3u);
    EXPECT_EQ (rawOf (chain, 0, 2), rawOf (chain, 0, 0));
    // All channels of a band point to one coefficient object, so rewriting it once changes them
    // together.
    EXPECT_EQ (chain.filter (0, 2).coefficients.get(), chain.filter (0, 0).coefficients.get());
    // sineGainDb() uses a buffer of two channels and reads the second, so the third is measured
    // here by hand.
    double in = 0.0, out = 0.0;
    for (int i = 4800; i < 9600; ++i)
    {
        const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
        in += x * x;
        out += (double)b.getSample (2, i) * b.getSample (2, i);
    }
    EXPECT_NEAR (10.0 * std::log10 (out / in), 6.0, 0.1);
}

TEST (ParametricEqChain, LayoutInstallsPrecomputedCoefficients)
{
    EqChainSettings s;
    s.bandCount = 1;
    s.bands[0] = {2, 1000.0f, 1.0f, -6.0f, true};
    const auto layout = std::make_shared<EQPrecomputedLayout> (s, 48000.0);
    ParametricEqChain chain;
    chain.prepare ({48000.0, 9600, 2});
    chain.applyLayout (*layout);
    // The chain takes the layout's own object and not a copy, seen here from the second channel.
    EXPECT_EQ (chain.filter (0, 1).coefficients.get(), layout->coefficients[0].get());
    EXPECT_NEAR (sineGainDb (chain, 1000.0), -6.0, 0.1);
}

TEST (ParametricEqChain, ProcessAndUpdateNeitherAllocateNorLock)
{
    EqChainSettings s;
    s.bandCount = 8;
    // Eight bands over seven types: i % 7 gives types 0 to 6 and then 0 again, at 100 to 800 Hz.
    for (int i = 0; i < 8; ++i)
        s.bands[(size_t)i] = {i % 7, 100.0f * (float)(i + 1), 0.9f, 3.0f, true};
    auto chain = prepared (s, 48000.0, 2);
    juce::AudioBuffer<float> b (2, 512);
    VirodadTest::RealtimeCounts counts;
    {
        // Only this scope is watched, so building the chain and the buffer may allocate. The
        // counts are copied out before it ends, and the message for a failure is put together
        // after it.
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 20; ++block)
        {
            // One band is changed per block, going round the eight. Block 3 sets band 3 to the 3
            // dB it already has, so the path for an unchanged band runs as well.
            s.bands[(size_t)(block % 8)].gainDb = (float)block;
            chain.updateSettings (s);
            EffectTest::fillSine (b, 440.0, 48000.0, 0.5f, 0.0, block * 512LL);
            chain.process (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
