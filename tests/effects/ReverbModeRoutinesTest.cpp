/*
 * Tests the building blocks of the reverb modes directly, without a processor around them. The
 * diffusion, the tone stage and the Expanse network hold state, so they are prepared with a sample
 * rate before they work on a buffer in place. The other routines are plain functions, some of
 * which turn a ReverbShape into the feedback, corners and gains of a tail.
 */
#include "effects/dsp/ReverbModeRoutines.h"
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

TEST (ReverbModeRoutines, UnmodulatedDiffusionKeepsTheLevelOfATone)
{
    // Two allpass stages: the magnitude stays flat (the lines' linear
    // interpolation only softens the very top).
    for (double hz : {200.0, 1000.0})
    {
        ModulatedDiffusion diffusion;
        diffusion.prepare (48000.0);
        ReverbModeTuning tuning;
        tuning.modulationDepthMs = 0.0f;
        juce::AudioBuffer<float> b (2, 48000);
        EffectTest::fillSine (b, hz, 48000.0, 0.5f);
        diffusion.apply (b, tuning, 48000, 2);
        // Only the second half of the buffer is measured, after the allpass lines have filled. A
        // sine of peak 0.5 has an RMS of about 0.354, and 3 % of that is allowed as error.
        EXPECT_NEAR (b.getRMSLevel (0, 24000, 24000), 0.5f / std::sqrt (2.0f), 0.5f / std::sqrt (2.0f) * 0.03f) << hz;
    }
}

TEST (ReverbModeRoutines, ToneCornerMovesFromBrightToDark)
{
    EXPECT_FLOAT_EQ (reverbToneCorner (8000.0f, 2000.0f, 0.0f, 48000.0), 8000.0f);
    EXPECT_NEAR (reverbToneCorner (8000.0f, 2000.0f, 1.0f, 48000.0), 2000.0f, 0.01f);
    // The corner moves in equal ratios, not equal steps: halfway from 8000 to 2000 is 8000 x sqrt
    // (1/4) = 4000, where a straight line would give 5000.
    EXPECT_NEAR (reverbToneCorner (8000.0f, 2000.0f, 0.5f, 48000.0), 4000.0f, 0.01f);
    // Corners are held at 0.45 x the rate, which is 21600 Hz at 48 kHz.
    EXPECT_FLOAT_EQ (reverbToneCorner (30000.0f, 30000.0f, 0.0f, 48000.0), 21600.0f);
}

TEST (ReverbModeRoutines, ToneStageInstallsTheModeLowCutOnce)
{
    ModeToneStage tone;
    tone.prepare (48000.0);
    EXPECT_EQ (tone.installedMode(), -1);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 1000.0, 48000.0, 0.5f);
    tone.apply (b, 3, {}, 0.5f, 256, 2);
    EXPECT_EQ (tone.installedMode(), 3);
    // A mode without a low-cut leaves the installed one on record, so the number can differ from
    // the mode just applied.
    tone.apply (b, 9, {}, 0.5f, 256, 2); // "Expanse" has no low-cut
    EXPECT_EQ (tone.installedMode(), 3);
    EXPECT_TRUE (EffectTest::allFinite (b));
}

TEST (ReverbModeRoutines, ZeroWidthMakesBothChannelsThreeTimesWetMid)
{
    juce::AudioBuffer<float> b (2, 4);
    for (int i = 0; i < 4; ++i)
        b.setSample (0, i, 0.4f), b.setSample (1, i, -0.2f);
    // The mid is (0.4 - 0.2) / 2 = 0.1. Width 0 drops the side signal, so both channels get 3 x
    // 0.5 x 0.1 = 0.15.
    applyReverbWidthAndLevel (b, 0.0f, 0.5f, 4, 2);
    EXPECT_FLOAT_EQ (b.getSample (0, 2), 3.0f * 0.5f * 0.1f);
    EXPECT_FLOAT_EQ (b.getSample (1, 2), 3.0f * 0.5f * 0.1f);
}

TEST (ReverbModeRoutines, SpringFeedbackFromRoomSize)
{
    ReverbShape shape;
    shape.roomSize = 1.0f;
    const auto s = springTailSettings (shape, {});
    EXPECT_NEAR (s.feedback, std::pow (10.0f, -0.0861f / 4.5f), 1e-4f); // RT 4.5 s, about 0.957
    EXPECT_NEAR (s.inputGain, 1.0f, 1e-6f);
    shape.freeze = 1.0f;
    const auto frozen = springTailSettings (shape, {});
    EXPECT_GT (frozen.feedback, s.feedback);
    EXPECT_LT (frozen.inputGain, 1.0f);
}

TEST (ReverbModeRoutines, PlateVariantsPickTheirCorners)
{
    ReverbShape shape;
    shape.shimmerAmount = 0.7f;
    EXPECT_FLOAT_EQ (plateTailSettings (8, shape, {}, 0.1f).highHz, 9000.0f);
    EXPECT_FLOAT_EQ (plateTailSettings (8, shape, {}, 0.1f).shimmer, 0.7f);
    EXPECT_FLOAT_EQ (plateTailSettings (7, shape, {}, 0.1f).lowHz, 80.0f);
    // The shape still asks for 0.7 shimmer, but mode 1 has to ignore it.
    EXPECT_FLOAT_EQ (plateTailSettings (1, shape, {}, 0.1f).shimmer, 0.0f);
    // Even with 0 as the last argument the feedback must stay below 1, or the tail would not
    // decay.
    EXPECT_LE (plateTailSettings (8, shape, {}, 0.0f).feedback, 0.9995f);
}

TEST (ReverbModeRoutines, ExpanseFreezeRaisesFeedbackAndLowersInput)
{
    ReverbShape shape;
    shape.roomSize = 0.5f;
    const float free = ExpanseReverbNetwork::feedbackFor (shape);
    EXPECT_FLOAT_EQ (free, ExpanseReverbNetwork::baseFor (shape));
    shape.freeze = 1.0f;
    const float frozen = ExpanseReverbNetwork::feedbackFor (shape);
    // For room size 0.5 the exponent is 2.75 x 0.16721088 x -3 / 45, about -0.0307, which gives
    // 0.932. The maximum with the base value below ensures that freezing can't shorten the tail.
    const float ceiling = std::pow (10.0f, (0.5f * 3.5f + 1.0f) * 0.16721088f * -3.0f / 45.0f);
    EXPECT_FLOAT_EQ (frozen, std::max (ceiling, ExpanseReverbNetwork::baseFor (shape)));
    EXPECT_LT (reverbFeedbackCompensation (frozen, ExpanseReverbNetwork::baseFor (shape)), 1.0f);
}

TEST (ReverbModeRoutines, ExpanseWritesMidOnlyOnMonoAndRunsWithoutAllocating)
{
    ExpanseReverbNetwork expanse;
    expanse.prepare (48000.0);
    ReverbShape shape;
    juce::AudioBuffer<float> mono (1, 256);
    double energy = 0.0;
    VirodadTest::RealtimeCounts counts;
    {
        // The network is prepared before the checker is armed. The 200 blocks cover about 1.07 s,
        // and the impulse goes into the first of them only.
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 200; ++block)
        {
            mono.clear();
            if (block == 0)
                mono.setSample (0, 0, 1.0f);
            expanse.process (mono, shape, 256, 1);
            energy += mono.getRMSLevel (0, 0, 256);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean());
    EXPECT_GT (energy, 0.0);
    EXPECT_TRUE (EffectTest::allFinite (mono));
}
