/*
 * Checks how steps in the output are smoothed when playback stops, a block is skipped or sound
 * resumes. The declicker remembers the last sample of each channel, takes the difference to the
 * next block as a step and adds that step back as a decaying tail. The tests therefore play a
 * constant level first and then look at the block that follows. Both process and
 * processSkippedBlock change the buffer in place.
 */
#include "engine/OutputDeclicker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

class OutputDeclickerTest : public ::testing::Test
{
protected:
    OutputDeclicker declicker;
    void SetUp() override { declicker.setSampleRate (rate); }

    // Plays a block at the level, so the declicker knows the last samples.
    void play (float level, int channels = 2)
    {
        // The block itself is thrown away; what counts is the last sample it leaves in the
        // declicker.
        auto b = constantBlock (channels, 256, level);
        declicker.process (b, true, true);
    }
};

TEST_F (OutputDeclickerTest, DecayIsOnePointFiveMillisecondTimeConstant)
{
    // 1.5 ms at 48 kHz is 72 samples, so each sample keeps e^(-1/72), about 0.986, of the one
    // before.
    EXPECT_NEAR (declicker.getDecay(), std::exp (-1.0 / 72.0), 1.0e-7);
    OutputDeclicker unprepared;
    // A rate of zero has no usable time constant, and the decay must come out as a plain 0 instead
    // of the result of a division by zero.
    unprepared.setSampleRate (0.0);
    EXPECT_EQ (unprepared.getDecay(), 0.0f);
}

TEST_F (OutputDeclickerTest, SkippedBlockStartsAtTheLastSampleAndDecaysToSilence)
{
    play (0.5f);

    juce::AudioBuffer<float> silent (2, 1024);
    silent.clear();
    declicker.processSkippedBlock (silent);

    const auto k = declicker.getDecay();
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (silent.getSample (ch, 0), 0.5f) << "no step from the last played sample";
        EXPECT_NEAR (silent.getSample (ch, 1), 0.5f * k, 1.0e-6f);
        for (int i = 1; i < 1024; ++i)
            ASSERT_LT (silent.getSample (ch, i), silent.getSample (ch, i - 1)) << "sample " << i;
        // 0.5 e^(-780/72) is about 9.9e-6, so sample 780 is just below the limit.
        EXPECT_LT (std::abs (silent.getSample (ch, 780)), 1.0e-5f);
    }

    juce::AudioBuffer<float> next (2, 256);
    next.clear();
    // After 1024 samples the formula would still leave about 3e-7. An exact zero here means that
    // the tail is really ended and not carried on without limit.
    declicker.processSkippedBlock (next);
    EXPECT_EQ (next.getMagnitude (0, 256), 0.0f) << "the tail has ended";
}

TEST_F (OutputDeclickerTest, StopCapturesTheStepButPlayingOnDoesNot)
{
    play (0.5f);
    auto playing = constantBlock (2, 256, 0.0f);
    declicker.process (playing, true, true);
    EXPECT_EQ (playing.getMagnitude (0, 256), 0.0f) << "a jump while playing is the music's own";

    play (0.5f);
    auto stopped = constantBlock (2, 256, 0.0f);
    // The same jump from 0.5 to 0 as above, but with the first flag false the step of 0.5 is added
    // back and fades.
    declicker.process (stopped, false, true);
    EXPECT_FLOAT_EQ (stopped.getSample (0, 0), 0.5f);
    EXPECT_LT (stopped.getSample (0, 255), stopped.getSample (0, 0));
}

TEST_F (OutputDeclickerTest, FirstBlockAfterASkipIsSmoothedToo)
{
    play (0.0f);
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    declicker.processSkippedBlock (silent);

    // The step is 0 - 0.5 = -0.5: added to the new level it gives 0 at the first sample, and by
    // sample 1023 it has faded to almost nothing.
    auto resumed = constantBlock (2, 1024, 0.5f);
    declicker.process (resumed, true, true);
    EXPECT_NEAR (resumed.getSample (0, 0), 0.0f, 1.0e-6f) << "starts where the silence left off";
    EXPECT_NEAR (resumed.getSample (0, 1023), 0.5f, 1.0e-5f);
}

TEST_F (OutputDeclickerTest, ResetForgetsTheLastSamples)
{
    play (0.5f);
    declicker.requestReset();
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    // No block is processed between the request and this call, so the request must take effect
    // before the remembered samples are used.
    declicker.processSkippedBlock (silent);
    EXPECT_EQ (silent.getMagnitude (0, 64), 0.0f);
}

TEST_F (OutputDeclickerTest, OnlySixteenChannelsAreSmoothed)
{
    play (0.5f, 18);
    juce::AudioBuffer<float> silent (18, 64);
    silent.clear();
    declicker.processSkippedBlock (silent);
    // Index 15 is the last smoothed channel and index 16 the first that is left as it was.
    EXPECT_FLOAT_EQ (silent.getSample (15, 0), 0.5f);
    EXPECT_EQ (silent.getSample (16, 0), 0.0f);
}
} // namespace
