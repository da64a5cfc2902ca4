/*
 * Checks the tube effect at three levels: the model tables and state limits, the filter
 * coefficients and drawn curve as plain functions, and the processor on real blocks. Filters are
 * judged by their computed response in dB, so no audio has to be rendered for them. In the
 * processor tests setState hands over settings, applyPendingState is called between blocks, and
 * processBlock then replaces the buffer's contents. Anything needed from the input therefore has
 * to be read before that last call.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/TubeEffectProcessor.h"

#include <gtest/gtest.h>

#include <complex>

using EffectTest::object;

TEST (TubeState, CurveAndLimits)
{
    EXPECT_NEAR (tubeModelCurveAt (1, 0.125f), 0.379f, 1e-6);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (4, 1.0f), 0.122f);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (2, 7.0f), 0.132f);
    EXPECT_FLOAT_EQ (tubeModelCurveAt (0, 0.3f), 1.0f);
    // Each value lies outside its range and lands on the nearest limit: model 9 on 4, drive -1 on
    // 0, presence 2 on 1.
    const auto s = TubeState::fromVar (object ({{"model", 9}, {"drive", -1.0}, {"presence", 2.0}}));
    EXPECT_EQ (s.model, 4);
    EXPECT_FLOAT_EQ (s.drive, 0.0f);
    EXPECT_FLOAT_EQ (s.presence, 1.0f);
    // The comparison covers the order as well as the names, so a property added to toVar has to be
    // entered here at its place.
    const juce::StringArray keys{"enabled", "model", "drive", "sag", "presence"};
    EXPECT_EQ (EffectTest::keysOf (s.toVar()), keys);
    EXPECT_TRUE (tubeModelParameters (0).clean);
    EXPECT_FLOAT_EQ (tubeModelParameters (4).hardness, 12.0f);
    // A model outside 0..4 takes the "None" row, which passes the signal unchanged.
    for (int model : {7, 5, -1})
    {
        EXPECT_TRUE (tubeModelParameters (model).clean) << model;
        // Comparing addresses shows that the very same row is returned, not one that merely has
        // the same flag.
        EXPECT_EQ (&tubeModelParameters (model), &tubeModelParameters (0)) << model;
    }
}

namespace
{
// The level of a biquad (b0 b1 b2 a0 a1 a2) at a frequency, in dB.
double responseDb (const std::array<float, 6>& c, double hz, double rate)
{
    // This z stands for one sample of delay, e^(-jw), so c[1] and c[2] multiply its first and
    // second power directly. At 12000 Hz and a rate of 48000 it is a quarter turn, -j.
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
    const auto num = (double) c[0] + (double) c[1] * z + (double) c[2] * z * z;
    const auto den = (double) c[3] + (double) c[4] * z + (double) c[5] * z * z;
    // Dividing by the full denominator, a0 included, makes the result right whether or not the
    // coefficients were scaled to a0 = 1.
    return 20.0 * std::log10 (std::abs (num / den));
}
} // namespace

TEST (TubeFilters, EachModelsToneAndPresenceShapes)
{
    struct Case
    {
        const char* name;
        // Picks the design under test: true calls tubeToneFilter with amount, false calls
        // toneDesign, which takes no amount.
        bool presence;
        int model;
        float amount;
        double hz, wantDb, within;
    };
    // Shelves are measured far out, at 30 Hz or near the top of the band, where they have almost
    // reached their full gain, so most get a wider tolerance than the peaks measured at their
    // centre. A low-pass is measured at its cutoff, where half the power is left: 10 log10(0.5) =
    // -3.01 dB.
    const Case cases[] = {
        {"none: flat", false, 0, 0, 1000, 0.0, 0.05},
        {"warm: +6 dB low shelf", false, 1, 0, 30, 6.0, 0.3},
        {"warm: highs untouched", false, 1, 0, 8000, 0.0, 0.3},
        {"crunch: +9 dB at 800 Hz", false, 2, 0, 800, 9.0, 0.05},
        {"bright: +3 dB high shelf", false, 3, 0, 22000, 3.0, 0.3},
        {"fuzz: +12 dB at 720 Hz", false, 4, 0, 720, 12.0, 0.05},
        {"none: tone 0.51 is the plain low-pass, not a 0.08 dB shelf", true, 0, 0.51f, 1000, 0.0, 0.01},
        {"none: full tone +4 dB", true, 0, 1.0f, 22000, 4.0, 0.3},
        {"warm: no tone -6 dB", true, 1, 0.0f, 22000, -6.0, 0.3},
        {"crunch: centre -1.5 dB", true, 2, 0.5f, 22000, -1.5, 0.2},
        {"bright: full tone +7.5 dB", true, 3, 1.0f, 23000, 7.5, 0.6},
        {"fuzz: low-pass at 2 kHz for tone 0", true, 4, 0.0f, 2000, -3.01, 0.05},
        {"fuzz: low-pass at 7 kHz for full tone", true, 4, 1.0f, 7000, -3.01, 0.05},
    };
    for (const auto& c : cases)
    {
        const auto coefficients = c.presence ? TubeEffectProcessor::tubeToneFilter (c.model, c.amount, 48000.0)
                                             : TubeEffectProcessor::toneDesign (c.model, 48000.0);
        EXPECT_NEAR (responseDb (coefficients, c.hz, 48000.0), c.wantDb, c.within) << c.name;
    }
    // Tone 0.51 of the plain model is no shelf: the high end falls like the 20 kHz low-pass.
    EXPECT_LT (responseDb (TubeEffectProcessor::tubeToneFilter (0, 0.51f, 48000.0), 22000, 48000.0), -1.0);
}

TEST (TubeEffect, ModelNonePassesUnchanged)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 0}}));
    tube.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256), original (2, 256);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.7f);
    // The block is processed in place, so the copy has to be made first. The exact comparison of
    // equal indices also rules out a delay for this model.
    original.makeCopyOf (b);
    tube.processBlock (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), original.getSample (0, i));
}

TEST (TubeEffect, MakeUpGainStaysBetweenUnityAndTenAndMonoIsProcessed)
{
    // A quiet input into model 1 and a loud one into model 4, both at full drive, push the make-up
    // gain from two sides. It has to stay between 1 and 10, that is 0 to 20 dB.
    for (const auto& c : {std::pair{0.02f, 1}, std::pair{0.9f, 4}})
    {
        TubeEffectProcessor tube;
        tube.setState (object ({{"model", c.second}, {"drive", 1.0}}));
        tube.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> b (1, 256);
        // 200 blocks are about 1.07 s, which gives the gain time to move; the limits are checked
        // after each block, not just at the end.
        for (int block = 0; block < 200; ++block)
        {
            EffectTest::fillSine (b, 220.0, 48000.0, c.first, 0.0, block * 256LL);
            tube.applyPendingState();
            tube.processBlock (b);
            ASSERT_GE (tube.getMakeUpGain(), 1.0f);
            ASSERT_LE (tube.getMakeUpGain(), 10.0f);
        }
        EXPECT_TRUE (EffectTest::allFinite (b));
        // The threshold is a quarter of the quieter input's amplitude of 0.02, so an output left
        // silent fails.
        EXPECT_GT (b.getMagnitude (0, 0, 256), 0.005f) << "the single channel is written back";
    }
}

TEST (TubeEffect, PresenceAndModelChanges)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 1}, {"presence", 0.5}}));
    tube.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.3f);
    tube.processBlock (b);
    // Taken after the first block, so the filter work of starting up is not counted against the
    // changes that follow.
    const int before = tube.presenceRecomputations();
    // The step is 5e-7, under the threshold of 1e-6, yet large enough for a float near 0.5 to hold
    // it as a different value.
    tube.setState (object ({{"model", 1}, {"presence", 0.5000005}}));
    tube.applyPendingState();
    tube.processBlock (b);
    EXPECT_EQ (tube.presenceRecomputations(), before) << "a change under 1e-6 is ignored";

    // A new model: the set built in setState is installed at the next block.
    tube.setState (object ({{"model", 4}, {"presence", 0.5000005}}));
    tube.applyPendingState();
    tube.processBlock (b);
    // The presence is the same as in the call before, so the one extra computation is due to the
    // model alone.
    EXPECT_EQ (tube.presenceRecomputations(), before + 1);

    EXPECT_GT (tube.getLatencySamples(), 0);
    TubeEffectProcessor unprepared;
    // Prepared with a block size of 0 the processor reports no latency, in contrast to the one
    // above prepared for 256.
    unprepared.prepareToPlay (48000.0, 0);
    EXPECT_EQ (unprepared.getLatencySamples(), 0);
}

TEST (TubeEffect, BlocksNeitherAllocateNorLock)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 2}, {"drive", 0.8}}));
    // State and preparation come before the checker is armed, so they may allocate; from then on
    // only the sine, applyPendingState and processBlock are counted.
    tube.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 128LL);
            tube.applyPendingState();
            tube.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}

// The drawn curve: the bypass model passes the input; the others are the
// softened valve curve scaled by the model's level at the drive.
TEST (TubeTransferCurve, IsTheValveCurveOfTheModelAtItsDriveAndSag)
{
    struct Case
    {
        float x;
        int model;
        float drive, sag, want;
    };
    // The rows cover both signs, a small input that comes out slightly raised, the bypass model,
    // and zero, which has to stay zero so that silence gets no offset.
    const Case cases[] = {
        {0.5f, 1, 0.5f, 0.35f, 0.168283f},
        {-0.1f, 4, 0.75f, 1.0f, -0.106247f},
        {0.02f, 3, 0.0f, 0.0f, 0.022421f},
        {0.4f, 0, 0.9f, 0.5f, 0.4f},
        {0.0f, 2, 0.5f, 0.35f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tubeTransferCurve (c.x, c.model, c.drive, c.sag), c.want, 2e-5) << c.model << " " << c.x;
    // More input never gives less output.
    float last = -2.0f;
    // Steps of 0.01 cover the range from -1 to 1. The start value -2 lies below the curve, so the
    // first comparison has nothing real to fail on.
    for (float x = -1.0f; x <= 1.0f; x += 0.01f)
    {
        const float y = tubeTransferCurve (x, 4, 1.0f, 0.0f);
        EXPECT_GE (y, last) << x;
        last = y;
    }
}

// The editor's level dot reads the input's peak, not what the valve made of it.
TEST (TubeEffect, TheReportedLevelIsTheInputsPeak)
{
    TubeEffectProcessor tube;
    tube.setState (object ({{"model", 4}, {"drive", 1.0}, {"sag", 0.0}}));
    tube.prepareToPlay (48000.0, 512);
    tube.applyPendingState();
    juce::AudioBuffer<float> block (2, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            block.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    // Read before processBlock overwrites the block. The output peak has to differ from it by more
    // than 0.05, or the last check could not tell an input reading from an output reading.
    const float inputPeak = block.getMagnitude (0, 512);
    tube.processBlock (block);
    EXPECT_GT (std::abs (block.getMagnitude (0, 512) - inputPeak), 0.05f) << "the valve changed the level";
    EXPECT_FLOAT_EQ (tube.getInputLevel(), inputPeak);
}
