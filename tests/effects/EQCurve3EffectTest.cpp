#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/framework/BuiltInProcessorFactories.h"
#include "effects/processors/EQCurve3EffectProcessor.h"

#include <gtest/gtest.h>

using EffectTest::object;

namespace
{
constexpr double rate = 48000.0;

// Gain in dB of a steady sine through the effect, after 4800 samples of settling.
double sineGainDb (InternalEffectProcessor& eq, double hz)
{
    juce::AudioBuffer<float> b (2, 9600);
    EffectTest::fillSine (b, hz, rate, 0.25f);
    for (int start = 0; start < b.getNumSamples(); start += 480)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 480);
        eq.processBlock (view);
    }
    double in = 0.0, out = 0.0;
    for (int i = 4800; i < 9600; ++i)
    {
        const double x = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        in += x * x;
        out += (double)b.getSample (0, i) * b.getSample (0, i);
    }
    return 10.0 * std::log10 (out / in);
}

int parameterIndex (const InternalEffectProcessor& p, const juce::String& id)
{
    const auto& table = p.getModulatableParameters();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int)i;
    return -1;
}
} // namespace

TEST (EQCurve3State, ReadsLimitsAndWritesInOrder)
{
    const auto s = ThreeBandEQState::fromVar (
        object ({{"lowFreq", 10.0}, {"highFreq", 20000.0}, {"midQ", 0.0}, {"vizExtraWidth", 900}, {"lowGain", 30.0}}));
    EXPECT_EQ (s.lowFreq, 20.0f);
    EXPECT_EQ (s.highFreq, 16000.0f);
    EXPECT_EQ (s.midQ, 0.1f);
    EXPECT_EQ (s.vizExtraWidth, 600);
    EXPECT_EQ (s.lowGain, 12.0f);
    EXPECT_EQ (EffectTest::keysOf (s.toVar()),
               juce::StringArray ({"enabled", "lowFreq", "lowGain", "lowQ", "midFreq", "midGain", "midQ", "highFreq",
                                   "highGain", "highQ", "vizExtraWidth"}));
    EXPECT_TRUE (s.toVar()["vizExtraWidth"].isInt());

    const auto narrow = ThreeBandEQState::fromVar (object ({{"vizExtraWidth", -5}, {"midFreq", "loud"}}));
    EXPECT_EQ (narrow.vizExtraWidth, 0);
    EXPECT_EQ (narrow.midFreq, 1000.0f);
    EXPECT_FALSE (narrow.toVar().hasProperty ("vizExtraWidth"));
}

TEST (EQCurve3Effect, IsCreatedByItsTypeIdWithNineParameters)
{
    auto factory = builtInEffectProcessorFactory ("eqcurve3");
    ASSERT_TRUE (factory);
    auto p = factory();
    ASSERT_NE (dynamic_cast<EQCurve3EffectProcessor*> (p.get()), nullptr);
    EXPECT_TRUE (p->hasSpectrum());
    const auto& table = p->getModulatableParameters();
    ASSERT_EQ (table.size(), 9u);
    const char* ids[] = {"lowFreq", "lowGain", "lowQ", "midFreq", "midGain", "midQ", "highFreq", "highGain", "highQ"};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (table[i].id, ids[i]);
    EXPECT_EQ (table[0].flags, ModulatableParameter::logarithmic);
    EXPECT_EQ (table[1].flags, ModulatableParameter::linear);
    EXPECT_EQ (table[6].minimum, 2000.0f);
    EXPECT_EQ (table[6].maximum, 16000.0f);
}

TEST (EQCurve3Effect, FlatSettingsLeaveTheSignalBitIdentical)
{
    EQCurve3EffectProcessor eq;
    eq.setState (object ({{"lowGain", 0.04}, {"midGain", -0.04}, {"lowFreq", 100.0}}));
    eq.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> b (2, 512), original (2, 512);
    EffectTest::fillSine (b, 440.0, rate, 0.5f);
    original.makeCopyOf (b);
    eq.processBlock (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (b.getSample (c, i), original.getSample (c, i));
}

TEST (EQCurve3Effect, BandsShapeTheSpectrumAsTheirPrototypes)
{
    // Prototype magnitudes worked out by hand: a +6 dB bell at 1 kHz, Q 1, is
    // +6 dB there and +0.7783 dB at 3 kHz; a +12 dB low shelf at 100 Hz,
    // Q 0.707, gives +11.8707 dB at 30 Hz; a -8 dB high shelf at 8 kHz gives
    // -4 dB at its corner. The other bands add their own share at each point.
    EQCurve3EffectProcessor eq;
    eq.setState (object ({{"midGain", 6.0}, {"midQ", 1.0}}));
    eq.prepareToPlay (rate, 480);
    EXPECT_NEAR (sineGainDb (eq, 1000.0), 6.0, 0.05);
    eq.reset();
    EXPECT_NEAR (sineGainDb (eq, 3000.0), 0.7783, 0.05);

    EQCurve3EffectProcessor shelves;
    shelves.setState (object ({{"lowFreq", 100.0}, {"lowGain", 12.0}, {"highFreq", 8000.0}, {"highGain", -8.0}}));
    shelves.prepareToPlay (rate, 480);
    EXPECT_NEAR (sineGainDb (shelves, 30.0), 11.8707, 0.05);
    shelves.reset();
    EXPECT_NEAR (sineGainDb (shelves, 8000.0), -4.0, 0.05);
}

TEST (EQCurve3Effect, RampsCutTheBlockIntoEqualPieces)
{
    // Five points on "midGain": four pieces of 128 samples, each with the mean
    // of two neighbouring points. The first piece means 0 dB and passes the
    // signal untouched; the second means +6 dB and is equalised.
    EQCurve3EffectProcessor eq;
    eq.prepareToPlay (rate, 512);
    auto& ramp = eq.parameterRamps[(size_t)parameterIndex (eq, "midGain")];
    ramp.active = true;
    ramp.pointCount = 5;
    const float points[] = {0.0f, 0.0f, 12.0f, 12.0f, 12.0f};
    std::copy (std::begin (points), std::end (points), ramp.points.begin());
    juce::AudioBuffer<float> b (2, 512), original (2, 512);
    EffectTest::fillSine (b, 1000.0, rate, 0.5f);
    original.makeCopyOf (b);
    eq.processBlock (b);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (b.getSample (0, i), original.getSample (0, i)) << i;
    int changed = 0;
    for (int i = 128; i < 256; ++i)
        changed += b.getSample (0, i) != original.getSample (0, i);
    EXPECT_GT (changed, 120);
    EXPECT_NEAR (eq.band (1).gain, std::pow (10.0f, 12.0f / 20.0f), 1.0e-4f);
    EXPECT_TRUE (EffectTest::allFinite (b));
}

TEST (EQCurve3Effect, ResetRedesignsEvenForTinyMoves)
{
    EQCurve3EffectProcessor eq;
    eq.setState (object ({{"midGain", 3.0}}));
    eq.prepareToPlay (rate, 128);
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    // A move below the 1e-6 threshold is ignored until a reset forces a redesign.
    *eq.getModulatableParameters()[(size_t)parameterIndex (eq, "midQ")].value = 1.0000005f;
    eq.processBlock (b);
    EXPECT_EQ (eq.band (1).q, 1.0f);
    eq.reset();
    eq.processBlock (b);
    EXPECT_EQ (eq.band (1).q, 1.0000005f);
}

TEST (EQCurve3Effect, SpectrumOnlyAfterAnAnalysis)
{
    EQCurve3EffectProcessor eq;
    eq.prepareToPlay (rate, 256);
    float bins[96] = {};
    EXPECT_FALSE (eq.copySpectrum (bins));
    juce::AudioBuffer<float> b (2, 256);
    // Analysis uses every second block: 2048 samples need 16 blocks of 256.
    for (int block = 0; block < 16; ++block)
    {
        EffectTest::fillSine (b, 6700.0, rate, 0.5f, 0.0, block * 256LL);
        eq.processBlock (b);
    }
    ASSERT_TRUE (eq.copySpectrum (bins));
    int loudest = 0;
    for (int j = 1; j < 96; ++j)
        if (bins[j] > bins[loudest])
            loudest = j;
    // Band j starts at 40 x 450^(j/96) Hz: band 80 spans 6502 to 6930 Hz
    // (FFT bins 277 to 295), wide enough to hold the tone's whole main lobe.
    EXPECT_EQ (loudest, 80);
}

TEST (EQCurve3Effect, ProcessingIsRealtimeSafe)
{
    EQCurve3EffectProcessor eq;
    eq.setState (object ({{"lowGain", 4.0}, {"midGain", -6.0}, {"highGain", 3.0}}));
    eq.prepareToPlay (rate, 128);
    auto& ramp = eq.parameterRamps[(size_t)parameterIndex (eq, "midFreq")];
    ramp.active = true;
    ramp.pointCount = 9;
    for (int k = 0; k < 9; ++k)
        ramp.points[(size_t)k] = 500.0f + 300.0f * (float)k;
    float bins[96];
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 40; ++block)
        {
            EffectTest::fillSine (b, 700.0, rate, 0.5f, 0.0, block * 128LL);
            eq.applyPendingState();
            eq.processBlock (b);
        }
        counts = armed.counts();
    }
    eq.copySpectrum (bins);
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (EffectTest::allFinite (b));
}

// Before the first prepare each band is a neutral 2 kHz section at 44.1 kHz
// with a Q of 1 / sqrt 2.
TEST (EQCurve3Effect, BandsStartAtTheNeutralDesign)
{
    EQCurve3EffectProcessor eq;
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (eq.band (b).sampleRate, 44100.0);
        EXPECT_EQ (eq.band (b).frequency, 2000.0f);
        EXPECT_EQ (eq.band (b).q, 0.7071f); // the band's own default, set again before any use
    }
}
