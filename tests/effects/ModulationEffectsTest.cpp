/*
 * Pins the figures behind tempo sync, the chorus and the phaser: state clamping, delays and filter
 * values at chosen phases, and what short rendered blocks look like. Some tests call the kernels'
 * static functions directly, while others run a whole processor and find the same delays in its
 * output. The phaser tests also follow the LFO across many blocks to see that its phase does not
 * drift from the tempo.
 */
#include "Common/SyncDivision.h"
#include "TestSignals.h"
#include "effects/processors/JChorusEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::var parse (const char* json)
{
    return juce::JSON::parse (json);
}

// Needs at least one sample. The first of equal peaks wins, and silence gives index 0.
int peakIndex (const float* data, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}
} // namespace

TEST (TempoSync, RatesAndReadableCodes)
{
    // 120 BPM is 2 beats a second. For the positive codes a cycle lasts 16 / code beats, so 16
    // gives one beat and 2 Hz, and 128 an eighth of a beat and 16 Hz. Code -1 lasts 32 beats and
    // -4 lasts 256. Code 3 is read as 4 and so shares its rate.
    const std::pair<int, double> rates[] = {{1, 0.125},  {2, 0.25},    {3, 0.5},         {4, 0.5},
                                            {8, 1.0},    {16, 2.0},    {32, 4.0},        {64, 8.0},
                                            {128, 16.0}, {-1, 0.0625}, {-4, 2.0 / 256.0}};
    for (const auto& [code, hz] : rates)
        EXPECT_DOUBLE_EQ (Virodad::tempoSyncRateHz (code, 120.0), hz) << code;
    // Unknown codes are not rounded to the nearest: 5 becomes 8 although 4 is closer. Code 0 also
    // becomes 8, while the negative code -4 is kept.
    EXPECT_EQ (Virodad::readableSyncDivision (3), 4);
    EXPECT_EQ (Virodad::readableSyncDivision (5), 8);
    EXPECT_EQ (Virodad::readableSyncDivision (-4), -4);
    EXPECT_EQ (Virodad::readableSyncDivision (0), 8);
}

TEST (JChorus, StateReadingRules)
{
    // Modes run from 1 to 4, and values outside go to the nearer end.
    EXPECT_EQ (JChorusState::fromVar (parse (R"({"mode":0})")).mode, 1);
    EXPECT_EQ (JChorusState::fromVar (parse (R"({"mode":7})")).mode, 4);
    EXPECT_EQ (JChorusState::fromVar (parse (R"({"syncDivision":3})")).syncDivision, 4);
    EXPECT_EQ (JChorusState::fromVar (parse (R"({"syncDivision":5})")).syncDivision, 8);
    // Keys missing from a saved state do not take the values of a new processor. Here sync is off
    // with division 8, while the fresh processor below has sync on with division 16. The two sets
    // of defaults must stay separate, or old states would change their sound.
    const auto missing = JChorusState::fromVar (parse ("{}"));
    EXPECT_FALSE (missing.tempoSync);
    EXPECT_EQ (missing.syncDivision, 8);
    EXPECT_FLOAT_EQ (JChorusState::fromVar (parse (R"({"rate":9,"depth":-1})")).rate, 5.0f);

    JChorusEffectProcessor fresh;
    EXPECT_EQ (
        juce::JSON::toString (fresh.getState(), true),
        R"({"enabled": true, "mode": 1, "rate": 2.5, "depth": 0.5, "mix": 0.5, "width": 0.5, "tempoSync": true, "syncDivision": 16})");
}

TEST (JChorus, SyncedRateFollowsTheTempoUnlessThereIsNone)
{
    JChorusEffectProcessor p;
    p.setState (parse (R"({"rate":1.5,"tempoSync":true,"syncDivision":16})"));
    // Code 16 is one cycle a beat, so 120 BPM gives 2 Hz and 90 BPM gives 1.5 Hz. At tempo 0 the
    // rate comes from the state's own 1.5.
    p.setTempo (120.0);
    EXPECT_DOUBLE_EQ (p.currentRateHz(), 2.0);
    p.setTempo (90.0);
    EXPECT_DOUBLE_EQ (p.currentRateHz(), 1.5);
    p.setTempo (0.0);
    EXPECT_DOUBLE_EQ (p.currentRateHz(), 1.5);
}

TEST (JChorus, DelaysAtChosenPhases)
{
    // At 48 kHz, depth 1: circuit I 5 +- 2.5 ms, circuit II 3 +- 1.5 ms, CE-1 5 +- 1.5 ms.
    EXPECT_FLOAT_EQ (JChorusClassicKernel::chorusOneDelay (48000.0, 1.0f, 0.0f), 360.0f);
    EXPECT_FLOAT_EQ (JChorusClassicKernel::chorusOneDelay (48000.0, 1.0f, 0.25f), 240.0f);
    EXPECT_FLOAT_EQ (JChorusClassicKernel::chorusOneDelay (48000.0, 1.0f, 0.5f), 120.0f);
    EXPECT_FLOAT_EQ (JChorusClassicKernel::chorusTwoDelay (48000.0, 1.0f, 0.0f), 216.0f);
    EXPECT_FLOAT_EQ (JChorusClassicKernel::chorusTwoDelay (48000.0, 1.0f, 0.5f), 72.0f);
    EXPECT_FLOAT_EQ (JChorusCe1Kernel::delay (48000.0, 1.0f, 0.5f), 168.0f);
    // Depth 0 removes the sweep, so the phase has no effect and the centre of 240 samples remains.
    EXPECT_FLOAT_EQ (JChorusCe1Kernel::delay (48000.0, 0.0f, 0.9f), 240.0f);

    JChorusDelayLine line;
    line.clear();
    // Reads count back from the newest sample: distance 1 is the last one written and 2 the one
    // before. 1.5 lies halfway, so (0.75 + 0.25) / 2 = 0.5.
    line.write (0.25f);
    line.write (0.75f);
    EXPECT_FLOAT_EQ (line.readLinear (1.0f), 0.75f);
    EXPECT_FLOAT_EQ (line.readLinear (1.5f), 0.5f);
    EXPECT_FLOAT_EQ (line.readLinear (2.0f), 0.25f);
}

TEST (JChorus, ImpulseComesBackAfterTheCircuitDelay)
{
    struct Case
    {
        int mode;
        int expected;
    };
    // These are the centre delays of the first two circuits at 48 kHz: 5 ms is 240 samples and 3
    // ms is 144.
    for (const auto& c : {Case{1, 240}, Case{2, 144}})
    {
        SCOPED_TRACE (c.mode);
        JChorusEffectProcessor p;
        p.prepareToPlay (48000.0, 1024);
        // Depth 0 holds the delay still, and mix 1 keeps the dry impulse at sample 0 from being
        // the largest peak.
        p.setState (EffectTest::object ({{"mode", c.mode}, {"depth", 0.0}, {"mix", 1.0}}));
        juce::AudioBuffer<float> b (2, 1024);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        p.processBlock (b);
        EXPECT_NEAR (peakIndex (b.getReadPointer (0), 1024), c.expected, 2);
        EXPECT_NEAR (peakIndex (b.getReadPointer (1), 1024), c.expected, 2);
    }
}

TEST (JChorus, Ce1WidthMovesTheWetShareToTheRight)
{
    JChorusEffectProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.setState (parse (R"({"mode":4,"mix":0.5,"width":1})"));
    juce::AudioBuffer<float> b (2, 512), dry (2, 512);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.5f);
    dry.makeCopyOf (b);
    p.processBlock (b);
    // At full width the left output equals the dry input, so the effect is heard on the right
    // alone.
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (b.getSample (0, i), dry.getSample (0, i)) << i;
    // Sample 400 lies past the longest delay of this mode, 240 + 72 = 312 samples, so the delayed
    // signal has reached the output by then.
    EXPECT_GT (std::abs (b.getSample (1, 400) - dry.getSample (1, 400)), 1.0e-3f);
}

TEST (Phaser, StateReadingRules)
{
    // Ten stages is not a valid choice and falls back to 6, whereas 12 is kept. Feedback may be
    // negative down to at least -1.
    EXPECT_EQ (PhaserState::fromVar (parse (R"({"stages":10})")).stages, 6);
    EXPECT_EQ (PhaserState::fromVar (parse (R"({"stages":12})")).stages, 12);
    EXPECT_FLOAT_EQ (PhaserState::fromVar (parse (R"({"feedback":-1})")).feedback, -1.0f);
    EXPECT_EQ (PhaserState::fromVar (parse (R"({"mode":5,"syncDivision":3})")).mode, 2);
    EXPECT_FALSE (PhaserState::fromVar (parse ("{}")).tempoSync);
    // Rate 100 is limited to 10 and width 2 to 1. The keys that were not given show their
    // defaults, and 0.3 prints with the error of its float form.
    const auto s = PhaserState::fromVar (parse (R"({"rate":100,"stereoWidth":2})"));
    EXPECT_EQ (
        juce::JSON::toString (s.toVar(), true),
        R"({"enabled": true, "mode": 0, "rate": 10.0, "depth": 0.5, "feedback": 0.300000011920929, "stages": 6, "stereoWidth": 1.0, "tempoSync": false, "syncDivision": 8})");
}

TEST (Phaser, SweepAndAllPassValuesAtChosenPhases)
{
    // Positions -1 and 1 are the ends of the sweep, 200 and 8000 Hz. At a low sample rate the top
    // is limited: 0.45 x 16000 = 7200 Hz.
    EXPECT_NEAR (PhaserKernel::sweepFrequency (1.0f, 1.0f, 48000.0), 8000.0, 1e-6);
    EXPECT_NEAR (PhaserKernel::sweepFrequency (-1.0f, 1.0f, 48000.0), 200.0, 1e-9);
    EXPECT_NEAR (PhaserKernel::sweepFrequency (1.0f, 1.0f, 16000.0), 7200.0, 1e-6);
    // The flanger delay moves linearly from 0.5 ms (24 samples) to 7 ms (336), so position 0 gives
    // the mean of 180.
    EXPECT_FLOAT_EQ (PhaserKernel::flangerDelay (1.0f, 1.0f, 48000.0), 336.0f);
    EXPECT_FLOAT_EQ (PhaserKernel::flangerDelay (-1.0f, 1.0f, 48000.0), 24.0f);
    EXPECT_FLOAT_EQ (PhaserKernel::flangerDelay (0.0f, 1.0f, 48000.0), 180.0f);
    // A first-order all-pass has the coefficient (t - 1) / (t + 1) with t = tan(pi f / rate). For
    // 1000 Hz t is 0.06554, which gives -0.87698. The value for stage 3 belongs to about 1521 Hz,
    // so that stage is tuned higher than stage 0.
    EXPECT_NEAR (PhaserKernel::stageCoefficient (1000.0, 0, 48000.0), -0.8769765, 1e-6);
    EXPECT_NEAR (PhaserKernel::stageCoefficient (1000.0, 3, 48000.0), -0.8183949, 1e-6);
}

TEST (Phaser, SyncedLfoKeepsTimeToTheSample)
{
    // 120 BPM, code 8: two beats a cycle, 1 Hz, 48000 samples a cycle.
    PhaserEffectProcessor p;
    p.prepareToPlay (48000.0, 480);
    p.setState (parse (R"({"tempoSync":true,"syncDivision":8,"rate":3,"depth":0})"));
    p.setTempo (120.0);
    juce::AudioBuffer<float> b (2, 480);
    // 150 blocks are 72000 samples, or one and a half cycles, so the phase wraps once on the way,
    // at block 100.
    for (int block = 1; block <= 150; ++block)
    {
        EffectTest::fillSine (b, 300.0, 48000.0, 0.3f, 0.0, block * 480LL);
        p.processBlock (b);
        const double samples = std::fmod (block * 480.0, 48000.0);
        const double phaseSamples = p.sweep().getReportedPhase() * 48000.0;
        // The distance is measured around the circle, so a phase just below 1 counts as close to 0
        // when the expected position has already wrapped.
        const double error = std::min (std::abs (phaseSamples - samples), 48000.0 - std::abs (phaseSamples - samples));
        ASSERT_LT (error, 1.0) << "block " << block;
    }
    // Depth 0 holds the sweep at the middle of its range: 200 Hz x sqrt(40).
    EXPECT_NEAR (p.sweep().getReportedFrequency (0), 200.0 * std::sqrt (40.0), 0.5);
    EXPECT_TRUE (EffectTest::allFinite (b));
}

TEST (Phaser, MonoReportsChannelZeroTwice)
{
    PhaserEffectProcessor p;
    p.prepareToPlay (44100.0, 256);
    p.setState (parse (R"({"rate":2,"stereoWidth":1})"));
    juce::AudioBuffer<float> b (1, 256);
    EffectTest::fillSine (b, 500.0, 44100.0, 0.5f);
    p.processBlock (b);
    // With one channel there is no second sweep to report, so the right value must equal the left
    // exactly, even at full stereo width.
    EXPECT_EQ (p.sweep().getReportedFrequency (0), p.sweep().getReportedFrequency (1));
}
