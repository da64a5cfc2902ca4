/*
 * Checks the compressor from the inside out: first how its settings are read and written, then
 * each engine alone against its static curve and time constants, and last the processor that runs
 * them. The engine tests feed sines or silence until the gain settles, then compare meters or the
 * per-sample reduction with a formula. The processor tests set a state, prepare and render blocks,
 * and so cover the choice of engine, the fade between engines, the sidechain and modulation.
 * Blocks that must run without allocation or locks are rendered while a RealtimeChecker is armed.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/dsp/OptoCompressorEngine.h"
#include "effects/dsp/VcaCompressorKernel.h"
#include "effects/processors/CompressorEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using EffectTest::object;

namespace
{
// The RMS of a sine is its peak over the square root of two, so amplitude 0.5 gives 0.354, or
// about -9.03 dB.
float sineRmsDb (float amplitude)
{
    return 20.0f * std::log10 (amplitude / std::sqrt (2.0f));
}

// Renders `seconds` of a sine through the processor in 128-sample blocks.
void renderSine (InternalEffectProcessor& p, float amplitude, double seconds, double rate = 48000.0,
                 long long* clock = nullptr)
{
    // Without a clock from the caller each call starts the sine at sample 0 again. A test that
    // renders in several steps passes its own clock, so the phase runs on and no jump at the seam
    // disturbs the detector.
    long long local = 0;
    long long& t = clock != nullptr ? *clock : local;
    juce::AudioBuffer<float> b (2, 128);
    // The count is truncated to whole blocks: 0.01 s at 44100 Hz is 441 samples, which renders 3
    // blocks.
    for (int k = 0; k < (int)(seconds * rate / 128.0); ++k)
    {
        EffectTest::fillSine (b, 1000.0, rate, amplitude, 0.0, t);
        t += 128;
        p.processBlock (b);
    }
}
} // namespace

TEST (CompressorState, ReadsClampsAndWritesOnlyWhatDiffersFromTheLegacyDefaults)
{
    // The expected result of reading one JSON text. The written keys are compared as one
    // comma-joined string, so their order counts as well as their presence.
    struct Row
    {
        const char* json;
        int engine;
        int mode, optoVersion;
        float gainDb;
        const char* writtenKeys;
    };
    // An object without optoVersion reads as version 1, the legacy engine, while JSON that is no
    // object at all reads as version 2. Numbers are limited to their range: mode 5 becomes 1,
    // optoVersion 7 becomes 2 and gainDb 55 becomes 40. The text "-4" ends at 0 dB, not at the
    // default of 10. The optional keys optoVersion, colour and vcaColour appear in the written
    // list just where the value differs from the legacy one.
    const Row rows[] = {
        {R"({"mode":0})", CompressorState::legacyOpto, 0, 1, 10.0f, "enabled,mode,peakReduction,gainDb"},
        {R"({"mode":0,"optoVersion":2})", CompressorState::opto, 0, 2, 10.0f,
         "enabled,mode,peakReduction,gainDb,optoVersion"},
        {R"({"mode":5,"optoVersion":7,"gainDb":55})", CompressorState::vca, 1, 2, 40.0f,
         "enabled,mode,peakReduction,gainDb,optoVersion"},
        {R"({"mode":-3,"optoVersion":0,"gainDb":"-4","colour":0.2})", CompressorState::legacyOpto, 0, 1, 0.0f,
         "enabled,mode,peakReduction,gainDb,colour"},
        {R"({"vcaColour":1e9,"peakReduction":"nan"})", CompressorState::legacyOpto, 0, 1, 10.0f,
         "enabled,mode,peakReduction,gainDb,vcaColour"},
        {R"([1,2])", CompressorState::opto, 0, 2, 10.0f, "enabled,mode,peakReduction,gainDb,optoVersion"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        const auto s = CompressorState::fromVar (juce::JSON::parse (row.json));
        EXPECT_EQ ((int)s.engine(), row.engine);
        EXPECT_EQ (s.mode, row.mode);
        EXPECT_EQ (s.optoVersion, row.optoVersion);
        EXPECT_FLOAT_EQ (s.gainDb, row.gainDb);
        // A comparison with NaN is false, so this also fails if the text "nan" got through as a
        // number.
        EXPECT_GE (s.peakReduction, 0.0f);
        EXPECT_LE (s.vcaColour, 1.0f);
        EXPECT_EQ (EffectTest::keysOf (s.toVar()).joinIntoString (","), juce::String (row.writtenKeys));

        // No block runs between setState and getState, so the processor must report the new
        // settings before its audio side has taken them up.
        CompressorEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        EXPECT_EQ (juce::JSON::toString (p.getState()), juce::JSON::toString (s.toVar()));
        // Reading back what was written must give the same text, or a project would change a
        // little with each save and load.
        const auto again = CompressorState::fromVar (p.getState());
        EXPECT_EQ (juce::JSON::toString (again.toVar()), juce::JSON::toString (s.toVar()));
    }
}

TEST (OptoCompressorEngine, StaticCurveThresholdsAndKnee)
{
    EXPECT_NEAR (optoThresholdDb (0, 0.0f), -13.0f, 1e-4f);
    EXPECT_FLOAT_EQ (optoThresholdDb (0, 1.0f), -45.0f);
    EXPECT_FLOAT_EQ (optoThresholdDb (1, 0.0f), -12.0f);
    EXPECT_FLOAT_EQ (optoThresholdDb (1, 1.0f), -42.0f);
    EXPECT_FLOAT_EQ (optoGainReductionDb (0, -13.0f - 7.0f, 0.0f), 0.0f);
    // At the threshold the soft knee already works: 36 / 24 is 1.5 dB, times the slope 0.714 gives
    // about 1.07 dB. This fits a quadratic knee that reaches 6 dB to each side, so 7 dB below the
    // threshold there is no reduction and 10 dB above it the plain slope holds, 7.14 dB.
    EXPECT_NEAR (optoGainReductionDb (0, -13.0f, 0.0f), 36.0f * 0.71428573f / 24.0f, 1e-4f);
    EXPECT_NEAR (optoGainReductionDb (0, -13.0f + 10.0f, 0.0f), 10.0f * 0.71428573f, 1e-4f);
    // Mode 1 is steeper: 10 dB over the threshold gives 9 dB of reduction, the slope of a 10:1
    // ratio.
    EXPECT_NEAR (optoGainReductionDb (1, -12.0f + 10.0f, 0.0f), 9.0f, 1e-4f);
}

TEST (OptoCompressorEngine, SteadyReductionOfASineFollowsTheStaticCurve)
{
    for (const int mode : {0, 1})
        for (const float amplitude : {0.1f, 0.5f, 0.9f})
        {
            SCOPED_TRACE (juce::String (mode) + " " + juce::String (amplitude));
            OptoCompressorEngine e;
            e.setMode (mode);
            e.prepare (48000.0);
            e.setPeakReduction (0.5f);
            e.setColour (0.0f);
            e.setMakeupGainDb (0.0f);
            juce::AudioBuffer<float> b (2, 48000);
            // Four seconds let the slow gain settle. Each second starts at its own sample
            // position, so the sine is continuous across the buffers.
            for (int second = 0; second < 4; ++second)
            {
                EffectTest::fillSine (b, 1000.0, 48000.0, amplitude, 0.0, second * 48000LL);
                e.process (b);
            }
            EXPECT_NEAR (e.meters().reductionDb, optoGainReductionDb (mode, sineRmsDb (amplitude), 0.5f), 0.5f);
            // The level is taken from the last half second of the final buffer. With no makeup
            // gain or colour it must be the input level less the metered reduction, which ties the
            // meter to the audio.
            const float outDb = 20.0f * std::log10 (b.getRMSLevel (0, 24000, 24000));
            EXPECT_NEAR (outDb, sineRmsDb (amplitude) - e.meters().reductionDb, 0.5f);
        }
}

TEST (OptoCompressorEngine, MakeupStepRampsOverFiveMillisecondsAndShortSidechainIsIgnored)
{
    OptoCompressorEngine e;
    e.prepare (48000.0);
    e.setPeakReduction (0.0f);
    e.setColour (0.0f);
    e.setMakeupGainDb (10.0f);
    juce::AudioBuffer<float> b (1, 480);
    b.clear();
    e.process (b);
    // 10 dB is a factor of 10 to the power 0.5, about 3.162. The block of 480 samples lasts 10 ms,
    // longer than the ramp, so the gain stands at its target.
    EXPECT_FLOAT_EQ (e.makeupCurrent(), std::pow (10.0f, 0.5f));
    e.setMakeupGainDb (20.0f);
    juce::AudioBuffer<float> tiny (1, 120);
    tiny.clear();
    e.process (tiny);
    // Five milliseconds are 240 samples, so 120 samples cover half the ramp. It is linear in gain,
    // not in dB: 3.162 + (10 - 3.162) x 0.5 is about 6.58.
    EXPECT_NEAR (e.makeupCurrent(), std::pow (10.0f, 0.5f) + (10.0f - std::pow (10.0f, 0.5f)) * 0.5f, 1e-3f);
    juce::AudioBuffer<float> shortSide (1, 60);
    shortSide.clear();
    // The sidechain has 60 samples for a block of 120, so the engine keys from the input instead.
    // The block itself still counts and completes the second half of the ramp.
    e.process (tiny, &shortSide);
    EXPECT_FLOAT_EQ (e.makeupCurrent(), 10.0f);
    EXPECT_FALSE (e.meters().sidechainUsed);
    EXPECT_FLOAT_EQ (e.meters().inputDb, -60.0f);
    EXPECT_FLOAT_EQ (e.meters().reductionDb, 0.0f);
}

TEST (VcaCompressorKernel, AttackAndReleaseFollowTheirTimeConstants)
{
    // Release: the envelope falls by 1/e per 90 ms, so the reduction falls 0.8333 x 8.69 dB per 90 ms.
    VcaCompressorKernel k;
    k.prepare (48000.0);
    k.setPeakReduction (1.0f);
    std::vector<float> reduction (48000);
    juce::AudioBuffer<float> b (1, 48000);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.9f);
    k.process (b);
    b.clear();
    // The output pointer is set after the loud block, so index 0 of the recording is the moment
    // the input falls silent.
    k.reductionOutput = reduction.data();
    k.process (b);
    const int a = 2400, z = 2400 + 4320; // 50 ms to 140 ms after the step
    // The slope is measured over one release time constant, well after the step. It holds only
    // while the envelope is above the threshold, which the loud sine and the full peak reduction
    // provide for. The expected value is 0.8333 x 8.69 / 0.09, about 80 dB per second.
    const float slopeDbPerSecond = (reduction[(size_t)a] - reduction[(size_t)z]) / 0.09f;
    const float expected = 0.8333333f * 20.0f * std::log10 (std::exp (1.0f)) / 0.090f;
    EXPECT_NEAR (slopeDbPerSecond, expected, expected * 0.1f);

    // Attack: a 1.5 ms envelope reaches 1 - 1/e (3.98 dB short) of a step after one time constant.
    k.reset();
    juce::AudioBuffer<float> loud (1, 4800);
    EffectTest::fillSine (loud, 3000.0, 48000.0, 0.9f);
    k.reductionOutput = reduction.data();
    k.process (loud);
    // After 100 ms, many times the attack, the last sample serves as the settled reduction.
    const float final = reduction[4799];
    int reached = 0;
    // The search stops at the first sample within 0.8333 x 3.98, about 3.3 dB, of the settled
    // value. At 48 samples per millisecond, 1.5 ms is sample 72.
    while (reached < 4800 && reduction[(size_t)reached] < final - 0.8333333f * 3.98f)
        ++reached;
    EXPECT_NEAR (reached / 48.0f, 1.5f, 0.15f);
}

TEST (CompressorEffect, OptoReductionOfASineMatchesTheCurveAndMetersReportIt)
{
    CompressorEffectProcessor p;
    // The state is set before prepareToPlay, which takes it up itself: the engine is already the
    // right one with no block rendered.
    p.setState (object ({{"mode", 0}, {"optoVersion", 2}, {"peakReduction", 0.7}, {"gainDb", 0.0}, {"colour", 0.0}}));
    p.prepareToPlay (48000.0, 128);
    EXPECT_EQ (p.appliedEngine(), CompressorState::opto);
    renderSine (p, 0.7f, 3.0);
    const auto m = p.getDynamicsMeter();
    EXPECT_NEAR (m.reductionDb, optoGainReductionDb (0, sineRmsDb (0.7f), 0.7f), 0.5f);
    EXPECT_NEAR (m.inputDb, sineRmsDb (0.7f), 0.2f);
    EXPECT_TRUE (m.valid) << "self-keyed";
}

TEST (CompressorEffect, EngineChangeFadesOver50MsTurnsRoundAndTheFirstChangeIsImmediate)
{
    CompressorEffectProcessor p;
    p.setState (object ({{"mode", 0}, {"optoVersion", 2}}));
    p.prepareToPlay (44100.0, 128);
    // No audio has been heard yet, so there is nothing to fade from and the engine may change at
    // once.
    p.setState (object ({{"mode", 1}}));
    p.applyPendingState();
    EXPECT_EQ (p.appliedEngine(), CompressorState::vca);
    EXPECT_FALSE (p.fading()) << "first change before any block";

    long long t = 0;
    renderSine (p, 0.3f, 0.01, 44100.0, &t);
    // renderSine never calls applyPendingState, so processBlock itself has to pick up this state
    // and start the fade.
    p.setState (object ({{"mode", 0}, {"optoVersion", 2}}));
    renderSine (p, 0.3f, 128.0 / 44100.0, 44100.0, &t);
    EXPECT_TRUE (p.fading());
    // Fifty milliseconds at 44100 Hz are 2205 samples, so one block moves the fade by 128 / 2205,
    // about 0.058.
    EXPECT_NEAR (p.fadeProgress(), 128.0f / 2205.0f, 1e-6f);
    renderSine (p, 0.3f, 3 * 128.0 / 44100.0, 44100.0, &t);
    const float before = p.fadeProgress();
    p.setState (object ({{"mode", 1}}));
    renderSine (p, 0.3f, 128.0 / 44100.0, 44100.0, &t);
    // Turning round keeps both engines at their present levels: after four blocks the progress is
    // 0.232, so the way back starts at 0.768 and one block later stands at 0.826. Starting again
    // from 0 would make the level jump.
    EXPECT_NEAR (p.fadeProgress(), 1.0f - before + 128.0f / 2205.0f, 1e-5f) << "turned round";
    renderSine (p, 0.3f, 0.06, 44100.0, &t);
    EXPECT_FALSE (p.fading());

    // A block longer than prepared ends a fade at once.
    p.setState (object ({{"mode", 0}, {"optoVersion", 1}}));
    juce::AudioBuffer<float> big (2, 512);
    EffectTest::fillSine (big, 500.0, 44100.0, 0.3f);
    p.processBlock (big);
    EXPECT_FALSE (p.fading());
    EXPECT_TRUE (EffectTest::allFinite (big));
}

TEST (CompressorEffect, SidechainKeysTheDetectorUnlessItIsTooShort)
{
    CompressorEffectProcessor p;
    p.setState (object ({{"mode", 1}, {"peakReduction", 1.0}, {"gainDb", 0.0}}));
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> quiet (2, 128), key (2, 128), shortKey (2, 64);
    shortKey.clear();
    for (int k = 0; k < 400; ++k)
    {
        EffectTest::fillSine (quiet, 440.0, 48000.0, 0.01f, 0.0, k * 128LL);
        EffectTest::fillSine (key, 200.0, 48000.0, 0.9f, 0.0, k * 128LL);
        p.setSidechainBuffer (&key);
        p.processBlock (quiet);
    }
    auto m = p.getDynamicsMeter();
    EXPECT_GT (m.reductionDb, 10.0f) << "keyed by the loud sidechain";
    EXPECT_FALSE (m.valid);
    // The quiet sine must come out more than 10.4 dB lower (a factor of 0.3), although the loud
    // signal is heard only by the detector.
    EXPECT_LT (quiet.getMagnitude (0, 0, 128), 0.01f * 0.3f);

    p.setSidechainBuffer (&shortKey);
    p.processBlock (quiet);
    EXPECT_TRUE (p.getDynamicsMeter().valid) << "a short sidechain is ignored";
    // A block of no samples has nothing to measure, so the meter stops being valid even though the
    // block before it was.
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty);
    EXPECT_FALSE (p.getDynamicsMeter().valid);
}

TEST (CompressorEffect, VcaWithoutColourPassesTheKernelOutputUntouched)
{
    CompressorEffectProcessor p;
    p.setState (object ({{"mode", 1}, {"peakReduction", 0.8}, {"gainDb", 3.0}}));
    p.prepareToPlay (48000.0, 256);
    VcaCompressorKernel k;
    k.prepare (48000.0);
    k.setPeakReduction (0.8f);
    k.setMakeupGainDb (3.0f);
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    for (int block = 0; block < 40; ++block)
    {
        EffectTest::fillSine (a, 300.0, 48000.0, 0.8f, 0.0, block * 256LL);
        // The copy is taken first because processBlock overwrites its buffer. Both paths then
        // carry their own envelope through 40 blocks and must agree to the bit.
        b.makeCopyOf (a);
        p.processBlock (a);
        k.beginBlock();
        k.process (b);
        k.endBlock();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));
    }
}

TEST (CompressorEffect, ModulatedGainAndColourSplitTheBlockAndStayFinite)
{
    CompressorEffectProcessor p;
    p.setState (object ({{"mode", 1}, {"vcaColour", 0.5}}));
    p.prepareToPlay (48000.0, 128);
    auto& params = p.getModulatableParameters();
    ASSERT_EQ (params.size(), 4u);
    EXPECT_EQ (params[0].id, "peakReduction");
    EXPECT_EQ (params[3].id, "vcaColour");
    // The ramp is reached by its place in the list, with index 1 as the gain, so the order of the
    // parameters matters to this test. Its points go from 0 through 20 to 40 dB within one block.
    auto* gain = params[1].ramp;
    gain->active = true;
    gain->pointCount = 3;
    gain->points[0] = 0.0f;
    gain->points[1] = 20.0f;
    gain->points[2] = 40.0f;
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 20; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.01f, 0.0, block * 128LL);
            // One block is keyed by the very buffer it processes in place, so input, output and
            // sidechain share their memory.
            if (block == 10)
                p.setSidechainBuffer (&b);
            p.processBlock (b);
        }
        // The counts are copied out while the checker is alive. The expectations stand outside the
        // scope because building their messages may allocate.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (EffectTest::allFinite (b));
    // A factor of 50 is about 34 dB, so the last 28 samples can pass only if the gain moves inside
    // the block.
    EXPECT_GT (b.getMagnitude (0, 100, 28), 0.01f * 50.0f) << "the gain reached +40 dB by the block's end";
}

TEST (CompressorEffect, EveryEngineAndFadeRunsWithoutAllocatingOrLocking)
{
    CompressorEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128), side (2, 128);
    b.clear();
    // The order makes the processor change from legacy opto to opto, to VCA with colour, and back
    // to legacy opto.
    const juce::var states[] = {object ({{"mode", 0}}), object ({{"mode", 0}, {"optoVersion", 2}}),
                                object ({{"mode", 1}, {"vcaColour", 1.0}}), object ({{"mode", 0}})};
    long long t = 0;
    for (const auto& s : states)
    {
        p.setState (s); // message thread; the engine change fades in the armed blocks
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            // Thirty blocks are 3840 samples or 80 ms, longer than the 50 ms fade, so its start,
            // middle and end all run under the checker. Every third block has a sidechain, which
            // covers both ways of keying during a fade.
            for (int block = 0; block < 30; ++block, t += 128)
            {
                EffectTest::fillSine (b, 200.0, 48000.0, 0.6f, 0.0, t);
                EffectTest::fillSine (side, 90.0, 48000.0, 0.9f, 0.0, t);
                p.applyPendingState();
                if (block % 3 == 0)
                    p.setSidechainBuffer (&side);
                p.processBlock (b);
                (void)p.getDynamicsMeter();
            }
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    }
}
