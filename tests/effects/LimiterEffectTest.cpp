/*
 * Checks a limiter from its saved state to its output. The state tests read a juce::var into a
 * record and write it back, pinning defaults, clamps and which keys appear. The processor tests
 * hand such a state to a limiter and look at latency, gain, meter or processed samples. A state
 * that is set but not yet applied already shows in getState and in the reported latency. Rules
 * that must hold in legacy opto, opto and brickwall alike run over one state per mode.
 */
#include "TestSignals.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using EffectTest::object;

namespace
{
// Legacy opto, opto and brickwall.
std::vector<juce::var> oneStatePerMode()
{
    // Copies of a juce::var share the object they hold, but each call here builds new objects, so
    // a test may add properties to its states without changing those of another.
    return {object ({{"optoVersion", 1}}), object ({{"optoVersion", 2}}), object ({{"brickwall", true}})};
}
} // namespace

TEST (LimiterEffectState, MissingOptoVersionSelectsLegacyModeAndIsNotWritten)
{
    // An object without the key is read as mode 1, while a value that is no object at all gets
    // version 2 (next test). Leaving the key out again on writing keeps such a record in its mode
    // when it is reloaded.
    const auto s = LimiterEffectState::fromVar (object ({{"threshold", 0.3}}));
    EXPECT_EQ (s.mode(), LimiterEffectState::legacyOpto);
    EXPECT_FALSE (s.toVar().hasProperty ("optoVersion"));

    // Versions outside 1 to 2 go to the nearer end: 7 becomes 2 and -3 becomes 1, and the clamped
    // number is what gets written.
    const auto high = LimiterEffectState::fromVar (object ({{"optoVersion", 7}}));
    EXPECT_EQ (high.optoVersion, 2);
    EXPECT_EQ ((int)high.toVar()["optoVersion"], 2);
    EXPECT_EQ (LimiterEffectState::fromVar (object ({{"optoVersion", -3}})).optoVersion, 1);
}

TEST (LimiterEffectState, NonObjectGivesNewRecordDefaults)
{
    for (const auto& v : {juce::var(), juce::var (3.5), juce::var ("text")})
    {
        const auto s = LimiterEffectState::fromVar (v);
        EXPECT_EQ (s.optoVersion, 2);
        EXPECT_FLOAT_EQ (s.gain, 15.0f);
        // The keys are compared as one string, so their order counts too. The colour is absent
        // because it sits at its default of 0.5.
        EXPECT_EQ (EffectTest::keysOf (s.toVar()).joinIntoString (","),
                   "enabled,threshold,gain,ceiling,brickwall,lookaheadMs,releaseMs,truePeak,optoVersion");
    }
}

TEST (LimiterEffectState, ColourIsWrittenOnlyWhenItDiffersFromHalf)
{
    EXPECT_FALSE (LimiterEffectState::fromVar (object ({{"colour", 0.5}})).toVar().hasProperty ("colour"));
    // 0.25 has an exact float form, so it comes back as the same double even though the record
    // holds floats.
    EXPECT_DOUBLE_EQ ((double)LimiterEffectState::fromVar (object ({{"colour", 0.25}})).toVar()["colour"], 0.25);
}

TEST (LimiterEffectState, UnusableAndOutOfRangeValuesAreDefaultedOrClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two outcomes are mixed here. NaN, infinity, text that is no number and an array fall back to
    // the default, so an infinite gain gives 15 and not the maximum of 40. Usable numbers are
    // clamped, also when they come as text: a ceiling of 12 becomes 0 and "5000" becomes 1000.
    const auto s = LimiterEffectState::fromVar (object ({{"threshold", nan},
                                                         {"gain", inf},
                                                         {"ceiling", 12.0},
                                                         {"lookaheadMs", "abc"},
                                                         {"releaseMs", "5000"},
                                                         {"colour", juce::var (juce::Array<juce::var>{1, 2})},
                                                         {"optoVersion", 2}}));
    EXPECT_FLOAT_EQ (s.threshold, 0.5f);
    EXPECT_FLOAT_EQ (s.gain, 15.0f);
    EXPECT_FLOAT_EQ (s.ceiling, 0.0f);
    EXPECT_FLOAT_EQ (s.lookaheadMs, 1.5f);
    EXPECT_FLOAT_EQ (s.releaseMs, 1000.0f);
    EXPECT_FLOAT_EQ (s.colour, 0.5f);
}

TEST (LimiterEffectState, WrittenStateReadsBackTheSame)
{
    const auto first = LimiterEffectState::fromVar (
        object ({{"threshold", 0.7}, {"gain", 3.0}, {"ceiling", -2.5}, {"brickwall", true}, {"colour", 0.1}}));
    const auto written = first.toVar();
    // The second pass starts from the written state, not the literals: 0.7 changes slightly when
    // stored as a float, so only from the first writing on can the text be expected to stay the
    // same.
    const auto again = LimiterEffectState::fromVar (written).toVar();
    EXPECT_EQ (juce::JSON::toString (written), juce::JSON::toString (again));
}

TEST (LimiterEffect, LatencyFollowsModeAndLookahead)
{
    LimiterEffectProcessor limiter;
    limiter.prepareToPlay (48000.0, 512);
    limiter.setState (object ({{"brickwall", true}, {"lookaheadMs", 3.0}}));
    // 3 ms at 48 kHz is 144 samples. The new value must be there straight after setState, with no
    // block processed in between.
    EXPECT_EQ (limiter.getLatencySamples(), 144);
    limiter.setState (object ({{"brickwall", false}, {"optoVersion", 2}}));
    // This state names no lookahead; 72 samples are 1.5 ms at 48 kHz.
    EXPECT_EQ (limiter.getLatencySamples(), 72);
}

TEST (LimiterEffect, FreshlyPreparedGainIsOneInEveryMode)
{
    for (const auto& state : oneStatePerMode())
    {
        LimiterEffectProcessor limiter;
        limiter.prepareToPlay (48000.0, 256);
        limiter.setState (state);
        EXPECT_FLOAT_EQ (limiter.getCurrentGain(), 1.0f);
    }
}

TEST (LimiterEffect, PreparingAgainOrResettingAfterReducingReportsUnityGain)
{
    // Both ways of starting over must drop the held gain reduction; the first also changes the
    // sample rate.
    const std::function<void (LimiterEffectProcessor&)> restarts[] = {
        [] (LimiterEffectProcessor& l) { l.prepareToPlay (44100.0, 256); },
        [] (LimiterEffectProcessor& l) { l.reset(); }};
    for (const auto& restart : restarts)
    for (auto state : oneStatePerMode())
    {
        state.getDynamicObject()->setProperty ("gain", 30.0);
        state.getDynamicObject()->setProperty ("ceiling", -12.0);
        LimiterEffectProcessor limiter;
        limiter.prepareToPlay (48000.0, 256);
        limiter.setState (state);
        juce::AudioBuffer<float> b (2, 256);
        for (int block = 0; block < 40; ++block)
        {
            // The start offset keeps the sine's phase running from block to block. Restarting it
            // would put a jump at each block edge.
            EffectTest::fillSine (b, 440.0, 48000.0, 0.9f, 0.0, block * 256LL);
            limiter.processBlock (b);
        }
        // Without a real reduction beforehand, the unity gain after the restart would prove
        // nothing.
        ASSERT_LT (limiter.getCurrentGain(), 0.5f) << juce::JSON::toString (state, true);
        restart (limiter);
        EXPECT_FLOAT_EQ (limiter.getCurrentGain(), 1.0f) << juce::JSON::toString (state, true);
    }
}

TEST (LimiterEffect, BrickwallAtUnityIsAPureDelayOfTheReportedLatency)
{
    LimiterEffectProcessor limiter;
    limiter.prepareToPlay (48000.0, 256);
    // With 0 dB of gain and a 0.7 sine under a 0 dB ceiling there is nothing to limit, so the
    // samples must come through exactly equal and only later.
    limiter.setState (object ({{"brickwall", true}, {"gain", 0.0}, {"ceiling", 0.0}, {"lookaheadMs", 2.0}}));
    const int latency = limiter.getLatencySamples();
    ASSERT_EQ (latency, 96);

    juce::AudioBuffer<float> in (2, 256);
    EffectTest::fillSine (in, 440.0, 48000.0, 0.7f);
    juce::AudioBuffer<float> b (in);
    limiter.processBlock (b);
    // Output sample 96 is input sample 0; what comes before it is the delay line filling up.
    for (int i = latency; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), in.getSample (0, i - latency));
    EXPECT_FLOAT_EQ (limiter.getDynamicsMeter().reductionDb, 0.0f);
    EXPECT_TRUE (limiter.getDynamicsMeter().valid);
}

TEST (LimiterEffect, BrickwallNeverExceedsTheCeilingOnSamplesOrBetweenThem)
{
    LimiterEffectProcessor limiter;
    const double sr = 48000.0;
    limiter.prepareToPlay (sr, 128);
    limiter.setState (object ({{"brickwall", true}, {"gain", 12.0}, {"ceiling", -1.0}, {"truePeak", true}}));
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
    juce::AudioBuffer<float> b (2, 128);
    double sum = 0.0;
    int counted = 0;
    for (int block = 0; block < 200; ++block)
    {
        // At a quarter of the rate and 45 degrees, the samples sit at 0.707 of the wave's peak.
        // After 12 dB of gain the samples reach about 1.97, but the wave between them about 2.79,
        // against a ceiling of 0.891.
        EffectTest::fillSine (b, sr / 4.0, sr, 0.7f, juce::MathConstants<double>::pi / 4.0, block * 128LL);
        limiter.processBlock (b);
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_LE (std::abs (b.getSample (0, i)), ceiling);
            if (block >= 100)
                sum += (double)b.getSample (0, i) * b.getSample (0, i), ++counted;
        }
    }
    // The amplitude is the root of twice the mean square, taken from block 100 on, when the gain
    // has settled. Holding the samples alone to the ceiling would allow an amplitude of about
    // 1.26, so this check covers what lies between them.
    EXPECT_LE (std::sqrt (2.0 * sum / counted), ceiling * 1.005);
    EXPECT_GT (limiter.getDynamicsMeter().reductionDb, 6.0f);
}

TEST (LimiterEffect, LegacyModeHardClipsABlockLongerThanPrepared)
{
    LimiterEffectProcessor limiter;
    // Prepared for 64 samples but given 256, so the ceiling must also hold past the prepared
    // length.
    limiter.prepareToPlay (48000.0, 64);
    limiter.setState (object ({{"optoVersion", 1}, {"gain", 40.0}, {"ceiling", -6.0}}));
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.9f);
    limiter.processBlock (b);
    EXPECT_LE (b.getMagnitude (0, 256), std::pow (10.0f, -6.0f / 20.0f) + 1e-6f);
    // The lower side matters as well: a muted or over-reduced block would pass the check above,
    // but this one must reach the ceiling of about 0.501.
    EXPECT_NEAR (b.getMagnitude (0, 256), std::pow (10.0f, -6.0f / 20.0f), 1e-3f);
}

TEST (LimiterEffect, GetStateReturnsTheClampedPendingState)
{
    LimiterEffectProcessor limiter;
    // Nothing is prepared or applied here, so the clamping has to happen when the state is set or
    // read, not in the audio path.
    limiter.setState (object ({{"gain", 99.0}, {"releaseMs", 1.0}}));
    const auto state = limiter.getState();
    EXPECT_DOUBLE_EQ ((double)state["gain"], 40.0);
    EXPECT_DOUBLE_EQ ((double)state["releaseMs"], 10.0);
}

TEST (LimiterEffect, ModulatedParametersAreRegisteredInOrder)
{
    LimiterEffectProcessor limiter;
    // The order is a contract: the ramp tests below pick the threshold by index 0 and the gain by
    // index 1.
    const auto& params = limiter.getModulatableParameters();
    ASSERT_EQ (params.size(), 4u);
    EXPECT_EQ (params[0].id, "threshold");
    EXPECT_EQ (params[1].id, "gain");
    EXPECT_FLOAT_EQ (params[1].maximum, 40.0f);
    EXPECT_EQ (params[2].id, "ceiling");
    EXPECT_FLOAT_EQ (params[2].minimum, -24.0f);
    EXPECT_EQ (params[3].id, "colour");
}

TEST (LimiterEffect, BlocksInEveryModeNeitherAllocateNorLock)
{
    for (const auto& state : oneStatePerMode())
    {
        LimiterEffectProcessor limiter;
        limiter.prepareToPlay (48000.0, 256);
        limiter.setState (state);
        juce::AudioBuffer<float> b (2, 256);
        // A modulated gain ramp splits the block.
        auto* ramp = limiter.getModulatableParameters()[1].ramp;
        ramp->active = true;
        ramp->pointCount = 5;
        for (int p = 0; p < 5; ++p)
            ramp->points[(size_t)p] = 3.0f * p;
        // Declared outside the armed scope, so that the counts outlive the checker and the
        // expectations, which may allocate for their messages, run after it is gone.
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int block = 0; block < 20; ++block)
            {
                EffectTest::fillSine (b, 300.0, 48000.0, 0.9f, 0.0, block * 256LL);
                // Applying a state belongs to the audio path, so it runs while the checker is
                // armed.
                limiter.applyPendingState();
                limiter.processBlock (b);
            }
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                     << counts.blockingLocks << " locks";
        EXPECT_TRUE (EffectTest::allFinite (b));
    }
}

TEST (LimiterEffect, NonFiniteModulatedValuesNeverReachTheKernels)
{
    for (const auto& state : oneStatePerMode())
    {
        LimiterEffectProcessor limiter;
        limiter.prepareToPlay (48000.0, 128);
        limiter.setState (state);
        // Applied before the NaNs are written, since a state still pending could replace them once
        // a block starts.
        limiter.applyPendingState();
        for (const auto& p : limiter.getModulatableParameters())
            *p.value = std::numeric_limits<float>::quiet_NaN();
        auto* ramp = limiter.getModulatableParameters()[0].ramp;
        ramp->active = true;
        ramp->pointCount = 3;
        ramp->points.fill (std::numeric_limits<float>::infinity());
        juce::AudioBuffer<float> b (2, 128);
        // Several blocks, because a NaN that got into a filter or an envelope would stay there and
        // spoil later output.
        for (int block = 0; block < 10; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.9f, 0.0, block * 128LL);
            limiter.processBlock (b);
            ASSERT_TRUE (EffectTest::allFinite (b));
        }
    }
}

TEST (LimiterEffect, ModulatedGainSplitsTheBlockAndEndsOnTheLastPoint)
{
    LimiterEffectProcessor limiter;
    limiter.prepareToPlay (48000.0, 512);
    limiter.setState (object ({{"optoVersion", 1}, {"gain", 0.0}}));
    limiter.applyPendingState();
    auto* ramp = limiter.getModulatableParameters()[1].ramp;
    ramp->active = true;
    ramp->pointCount = 5;
    const float points[] = {0.0f, 3.0f, 6.0f, 9.0f, 12.0f};
    std::copy (std::begin (points), std::end (points), ramp->points.begin());
    juce::AudioBuffer<float> b (2, 512);
    // Silence will do, as the makeup gain is read from the kernel and not measured from the
    // output.
    b.clear();
    limiter.processBlock (b);
    // Four sub-blocks of 128 samples, each ramping over its own length: the
    // last one ends exactly on the last point.
    EXPECT_FLOAT_EQ (limiter.legacyKernel().makeupCurrent(), std::pow (10.0f, 12.0f / 20.0f));
    EXPECT_FLOAT_EQ (limiter.legacyKernel().makeupDb(), 12.0f);
}

// The limiter's block measurements: peak clamps at 8 and is 0 for a cleared
// block; the RMS is in dB over the channels with a -60 floor.
TEST (LimiterMeasurements, PeakAndRmsOfTheBlock)
{
    juce::AudioBuffer<float> hot (2, 64);
    hot.clear();
    // The loud sample is in the second channel only, so a peak taken from the first alone would
    // read 0. The negative value below checks that the size counts, not the sign.
    hot.setSample (1, 10, 10.0f);
    EXPECT_EQ (limiterPeakLevel (hot), 8.0f);
    hot.setSample (1, 10, -0.25f);
    EXPECT_EQ (limiterPeakLevel (hot), 0.25f);

    juce::AudioBuffer<float> cleared (2, 64);
    cleared.clear();
    EXPECT_EQ (limiterPeakLevel (cleared), 0.0f);
    EXPECT_EQ (limiterRmsDb (cleared), -60.0f) << "silence";

    juce::AudioBuffer<float> square (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            square.setSample (c, i, (i % 2) == 0 ? 1.0f : -1.0f);
    // The mean square of a wave at plus and minus 1 is 1, which is 0 dB; a full-scale sine would
    // read about -3 dB.
    EXPECT_NEAR (limiterRmsDb (square), 0.0f, 1.0e-5f) << "a full-scale square wave";

    // No channels and no samples leave nothing to average, so the floor has to come back instead
    // of a division by zero.
    juce::AudioBuffer<float> none (0, 0);
    EXPECT_EQ (limiterRmsDb (none), -60.0f);
}
