/*
 * Checks time stretching and pitch shifting of whole buffers with sine tones. The helpers make a
 * tone, measure the frequency of a result and look for values that are not finite. The tests then
 * confirm length, pitch, level and timing. Both functions return false when they produce nothing,
 * and the later tests also check that an output buffer filled beforehand comes back silent in such
 * cases.
 */
#include "effects/dsp/StretchWrappers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// The same tone in each channel, with an amplitude of 0.5 and so an RMS of about 0.354, which the
// level checks below build on.
juce::AudioBuffer<float> sine (double hz, int samples, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}

// Frequency from rising zero crossings over the middle half, where the
// stretcher has settled.
double frequencyOf (const juce::AudioBuffer<float>& b, int channel)
{
    const int from = b.getNumSamples() / 4, to = 3 * b.getNumSamples() / 4;
    int crossings = 0, first = -1, last = -1;
    for (int i = from + 1; i < to; ++i)
        if (b.getSample (channel, i - 1) < 0.0f && b.getSample (channel, i) >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    // Crossings enclose one period fewer than their count: 220 crossings of 440 Hz span 219
    // periods, about 23891 samples. Fewer than two give 0, which avoids a division by zero and
    // fails the frequency checks.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The fatal assertion leaves just this helper at the first bad sample, and the calling test goes
// on.
void expectFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << c << ":" << i;
}

TEST (StretchWrappers, StretchingKeepsThePitchAndHitsTheLength)
{
    for (const int target : {72000, 30000})
    {
        juce::AudioBuffer<float> out;
        // The targets are 1.5 and 0.625 times the input length. Plain resampling to 72000 samples
        // would lower the tone to about 293 Hz, far outside the tolerance.
        ASSERT_TRUE (timeStretchBuffer (sine (440.0, 48000), rate, target, out));
        EXPECT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getNumSamples(), target);
        expectFinite (out);
        EXPECT_NEAR (frequencyOf (out, 0), 440.0, 10.0) << target;
        EXPECT_NEAR (frequencyOf (out, 1), 440.0, 10.0) << target;
        EXPECT_GT (out.getRMSLevel (0, target / 4, target / 2), 0.2f);
    }
}

TEST (StretchWrappers, PitchShiftKeepsTheLength)
{
    for (const auto& [semitones, expected] : {std::pair{12.0, 880.0}, {-12.0, 220.0}, {7.0, 440.0 * std::pow (2.0, 7.0 / 12.0)}})
    {
        juce::AudioBuffer<float> out;
        ASSERT_TRUE (pitchShiftBuffer (sine (440.0, 48000, 1), rate, semitones, out));
        EXPECT_EQ (out.getNumSamples(), 48000);
        EXPECT_EQ (out.getNumChannels(), 1);
        expectFinite (out);
        // A semitone is about 6 percent, so 3 percent still tells neighbouring semitones apart.
        EXPECT_NEAR (frequencyOf (out, 0), expected, expected * 0.03) << semitones;
    }
}

TEST (StretchWrappers, NothingToDoReportsNothingProduced)
{
    juce::AudioBuffer<float> out;
    const auto input = sine (440.0, 1000);
    // Each call breaks one precondition: no samples, a target of 0, a rate that is not positive,
    // or a shift that is not a number.
    EXPECT_FALSE (timeStretchBuffer (juce::AudioBuffer<float>(), rate, 100, out));
    EXPECT_FALSE (timeStretchBuffer (input, rate, 0, out));
    EXPECT_FALSE (timeStretchBuffer (input, 0.0, 100, out));
    EXPECT_FALSE (pitchShiftBuffer (juce::AudioBuffer<float> (2, 0), rate, 3.0, out));
    EXPECT_FALSE (pitchShiftBuffer (input, -1.0, 3.0, out));
    EXPECT_FALSE (pitchShiftBuffer (input, rate, std::nan (""), out));

    // Below the stretcher's lowest rate the output is silent, not stale.
    juce::AudioBuffer<float> stale (1, 1000);
    for (int i = 0; i < 1000; ++i)
        stale.setSample (0, i, 0.7f);
    EXPECT_FALSE (pitchShiftBuffer (input, 4000.0, 3.0, stale));
    EXPECT_EQ (stale.getNumSamples(), 1000);
    EXPECT_EQ (stale.getMagnitude (0, 1000), 0.0f);
}
} // namespace

namespace
{
TEST (StretchWrappers, InputShorterThanTheLatencyGivesSilenceAndFalse)
{
    // 0.12 s blocks need half a block in and half a block out before any
    // aligned output exists; 0.05 s is not enough for either function.
    for (const int length : {100, 2400})
    {
        // The outputs already have the right size and hold 0.7, so a function that returned early
        // without clearing them would be noticed.
        juce::AudioBuffer<float> shifted (2, length), stretched (2, length);
        for (auto* b : {&shifted, &stretched})
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    b->setSample (c, i, 0.7f);
        EXPECT_FALSE (pitchShiftBuffer (sine (440.0, length), rate, 5.0, shifted)) << length;
        EXPECT_EQ (shifted.getNumSamples(), length);
        EXPECT_EQ (shifted.getMagnitude (0, length), 0.0f) << length;
        EXPECT_FALSE (timeStretchBuffer (sine (440.0, length), rate, length, stretched)) << length;
        EXPECT_EQ (stretched.getMagnitude (0, length), 0.0f) << length;
    }

    // Just over the need, both run.
    juce::AudioBuffer<float> out;
    // Half a block in and half a block out make 5760 samples at 48 kHz. 7200 is above that, the
    // 2400 tried before is below.
    EXPECT_TRUE (pitchShiftBuffer (sine (440.0, 7200), rate, 5.0, out));
    EXPECT_TRUE (timeStretchBuffer (sine (440.0, 7200), rate, 7200, out));
}

TEST (StretchWrappers, NoShiftKeepsTheTiming)
{
    // A tone burst starting at 0.5 s must start there in the output too.
    juce::AudioBuffer<float> input (1, 48000);
    // A new AudioBuffer is not zeroed, so the half second before the burst has to be cleared.
    input.clear();
    for (int i = 24000; i < 48000; ++i)
        input.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));
    juce::AudioBuffer<float> out;
    // A shift of 0 must still fill the output and return true.
    ASSERT_TRUE (pitchShiftBuffer (input, rate, 0.0, out));
    ASSERT_EQ (out.getNumSamples(), 48000);
    int onset = -1;
    for (int i = 0; i < 48000 && onset < 0; ++i)
        if (std::abs (out.getSample (0, i)) > 0.1f)
            onset = i;
    // Allows 10 ms either way. If no sample passes 0.1, onset stays -1 and the check fails.
    EXPECT_NEAR (onset, 24000, 480);
    // Both level windows keep clear of the onset: one starts 6000 samples after it, the other ends
    // 4000 before it.
    EXPECT_GT (out.getRMSLevel (0, 30000, 12000), 0.25f);
    EXPECT_LT (out.getRMSLevel (0, 0, 20000), 0.02f);
}
} // namespace
