/*
 * Runs single edits and whole-clip flags through applySampleEditOps and compares the output with
 * values small enough to work out by hand, then calls the resamplers, the splicer and the
 * overlap-add stretcher directly. An edit test builds a source with generate or ramp, passes it to
 * run, and reads audio, rate and length back from the Result. Many use a 10 Hz rate, so 0.2 to 0.5
 * seconds means samples 2 up to but not including 5. Stretched and pitch-shifted tones are judged
 * by length, RMS level and zero crossings instead of sample by sample. The tests share no mutable
 * state, so their order does not matter.
 */
#include "effects/dsp/SampleEditApply.h"
#include "effects/dsp/HighQualityResample.h"
#include "effects/dsp/SampleBufferPrimitives.h"

#include "SampleEditTestOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Buffer = juce::AudioBuffer<float>;

// Calls f once for every channel and sample. Writing each one matters because a newly sized
// AudioBuffer does not promise zeroed contents.
Buffer generate (int channels, int n, const std::function<float (int ch, int i)>& f)
{
    Buffer b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, f (ch, i));
    return b;
}

// Channel 0 counts up from 1, channel 1 is its negative: every sample is traceable.
Buffer ramp (int n, int channels = 2)
{
    return generate (channels, n, [] (int ch, int i) { return (float)(i + 1) * (ch == 0 ? 1.0f : -1.0f); });
}

// Gathers the output parameters of one applySampleEditOps call next to its return value, so a test
// can check any of them from a single expression.
struct Result
{
    Buffer audio;
    // The -1 start values for rate and seconds cannot be mistaken for a real result, so an output
    // that was not written shows up in a comparison.
    double rate = -1.0;
    double seconds = -1.0;
    bool hasAudio = false;
    bool returned = false;
};

// Puts the output parameters into a fresh Result, so nothing carries over between calls. The
// defaults switch off the whole-clip flags and use unit gain, which leaves the op list as the only
// thing that acts on the audio.
Result run (const Buffer& source, double sr, const SampleEditOpList& ops, bool removeDc = false, bool normalize = false,
            bool reversePolarity = false, bool reverse = false, float gain = 1.0f)
{
    Result r;
    r.returned = applySampleEditOps (source, sr, ops, removeDc, normalize, reversePolarity, reverse, r.audio, r.rate,
                                     r.seconds, r.hasAudio, gain);
    return r;
}

// Counts sign changes on channel 0 between neighbours that both lie in start to end, end excluded;
// zero counts as positive. For a steady tone the count is a pitch measure: sin(0.05 i) crosses
// about every 62.8 samples, so 2000 samples hold roughly 32 crossings.
int zeroCrossings (const Buffer& b, int start, int end)
{
    int count = 0;
    for (int i = start + 1; i < end; ++i)
        if ((b.getSample (0, i - 1) < 0.0f) != (b.getSample (0, i) < 0.0f))
            ++count;
    return count;
}

// Sample rate 10 Hz makes seconds map to samples by a factor of ten.
constexpr double sr10 = 10.0;

TEST (ApplySampleEdits, EmptySourceOrBadRate)
{
    Result r;
    // The output starts with a non-empty buffer and a made-up rate, so the checks can tell an
    // output that was reset from one that was left alone.
    r.audio.setSize (1, 5);
    r.rate = 123.0;
    r.returned = applySampleEditOps (Buffer (2, 0), 44100.0, {}, false, false, false, false, r.audio, r.rate, r.seconds,
                                     r.hasAudio, 1.0f);
    EXPECT_FALSE (r.returned);
    EXPECT_FALSE (r.hasAudio);
    EXPECT_EQ (r.audio.getNumChannels(), 0);
    EXPECT_EQ (r.audio.getNumSamples(), 0);
    EXPECT_EQ (r.seconds, 0.0);
    EXPECT_EQ (r.rate, 123.0); // not written

    EXPECT_FALSE (run (ramp (10), 0.0, {}).returned);
}

TEST (ApplySampleEdits, NoOpsCopiesAndReportsLength)
{
    const auto src = ramp (20);
    const auto r = run (src, sr10, {});
    ASSERT_TRUE (r.returned);
    EXPECT_TRUE (r.hasAudio);
    EXPECT_EQ (r.rate, sr10);
    EXPECT_DOUBLE_EQ (r.seconds, 2.0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (r.audio.getSample (1, i), src.getSample (1, i));
}

TEST (ApplySampleEdits, CutAndTrim)
{
    const auto src = ramp (10);
    // Samples 2, 3 and 4, with values 3, 4 and 5, go away. Sample 2 of the result is therefore the
    // old sample 5: 6 on channel 0 and -6 on channel 1, which shows that both channels are cut at
    // the same place.
    auto cut = run (src, sr10, {op (SampleEditOp::cut, 0.2, 0.5)});
    ASSERT_EQ (cut.audio.getNumSamples(), 7);
    const float expectCut[] = {1, 2, 6, 7, 8, 9, 10};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (cut.audio.getSample (0, i), expectCut[i]);
    EXPECT_EQ (cut.audio.getSample (1, 2), -6.0f);

    // Reversed range is swapped; whole-buffer and empty cuts are ignored.
    EXPECT_EQ (run (src, sr10, {op (SampleEditOp::cut, 0.5, 0.2)}).audio.getNumSamples(), 7);
    // The end, 5 s, lies past the 1 s clip and is clamped to it, so the range covers everything.
    // Such a cut would leave no audio, and the op is skipped.
    EXPECT_EQ (run (src, sr10, {op (SampleEditOp::cut, 0.0, 5.0)}).audio.getNumSamples(), 10);
    EXPECT_EQ (run (src, sr10, {op (SampleEditOp::cut, 0.3, 0.3)}).audio.getNumSamples(), 10);

    // Samples 3, 4 and 5 stay, holding 4, 5 and 6. The reported length must follow the edited
    // audio: 3 samples at 10 Hz are 0.3 s.
    auto trim = run (src, sr10, {op (SampleEditOp::trim, 0.3, 0.6)});
    ASSERT_EQ (trim.audio.getNumSamples(), 3);
    EXPECT_EQ (trim.audio.getSample (0, 0), 4.0f);
    EXPECT_EQ (trim.audio.getSample (0, 2), 6.0f);
    EXPECT_EQ (run (src, sr10, {op (SampleEditOp::trim, 0.3, 0.3)}).audio.getNumSamples(), 10);
    EXPECT_DOUBLE_EQ (trim.seconds, 0.3);
}

TEST (ApplySampleEdits, Fades)
{
    const auto ones = generate (1, 10, [] (int, int) { return 1.0f; });
    auto in = run (ones, sr10, {op (SampleEditOp::fadeIn, 0.2, 0.6)});
    // The range is samples 2 to 5 and the factor is i / 4, giving 0, 0.25, 0.5 and 0.75. The
    // factor 1 would fall on sample 6, which is already outside the range.
    const float expectIn[] = {1, 1, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (in.audio.getSample (0, i), expectIn[i]) << i;

    auto whole = run (ones, sr10, {op (SampleEditOp::fadeIn)}); // empty range fades the whole buffer
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (whole.audio.getSample (0, i), (float)i / 10.0f) << i;

    auto out = run (ones, sr10, {op (SampleEditOp::fadeOut, 0.0, 0.4)});
    // The factor is 1 - i / 4, so the last faded sample is 0.25, not 0. Sample 4 is outside the
    // range and keeps its full level.
    const float expectOut[] = {1, 0.75f, 0.5f, 0.25f, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (out.audio.getSample (0, i), expectOut[i]) << i;
}

TEST (ApplySampleEdits, MaximizeNeverAttenuates)
{
    // The peak is a single negative sample on channel 1, with everything else at half its size. A
    // peak search that skipped the sign or looked only at channel 0 would choose a different gain.
    auto peaking = [] (float peak)
    { return generate (2, 8, [=] (int ch, int i) { return (i == 3 && ch == 1) ? -peak : peak * 0.5f; }); };
    // A target of 0.5 over a peak of 0.6 would be a gain below 1, so the audio stays as it was.
    auto loud = run (peaking (0.6f), sr10, {op (SampleEditOp::maximize, 0, 0, 0.5f)});
    EXPECT_FLOAT_EQ (loud.audio.getSample (1, 3), -0.6f);

    auto quiet = run (peaking (0.4f), sr10, {op (SampleEditOp::maximize, 0, 0, 0.5f)});
    EXPECT_FLOAT_EQ (quiet.audio.getSample (1, 3), -0.5f);
    EXPECT_FLOAT_EQ (quiet.audio.getSample (0, 0), 0.25f); // scaled by 1.25

    // A target of 0 means no target was given and selects 0.99. A target above 0.99, such as the
    // 3.0 below, is held to the same ceiling.
    auto defaultTarget = run (peaking (0.4f), sr10, {op (SampleEditOp::maximize, 0, 0, 0.0f)});
    EXPECT_FLOAT_EQ (defaultTarget.audio.getSample (1, 3), -0.99f);
    auto capped = run (peaking (0.4f), sr10, {op (SampleEditOp::maximize, 0, 0, 3.0f)});
    EXPECT_FLOAT_EQ (capped.audio.getSample (1, 3), -0.99f);
}

TEST (ApplySampleEdits, ScaleAndSilence)
{
    const auto src = generate (1, 10, [] (int, int) { return 0.5f; });
    // A value of -100 dB gives true zero instead of a tiny remainder, hence the exact comparison.
    // Samples 2 to 4 are silenced and their neighbours keep 0.5.
    auto silent = run (src, sr10, {op (SampleEditOp::scale, 0.2, 0.5, -100.0f)});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (silent.audio.getSample (0, i), (i >= 2 && i < 5) ? 0.0f : 0.5f) << i;

    auto same = run (src, sr10, {op (SampleEditOp::scale, 0, 0, 0.0f)});
    EXPECT_EQ (same.audio.getSample (0, 7), 0.5f);

    // -6 dB is a factor of 10^(-6 / 20), about 0.501, so 0.5 becomes about 0.2506.
    auto minus6 = run (src, sr10, {op (SampleEditOp::scale, 0, 0, -6.0f)});
    EXPECT_NEAR (minus6.audio.getSample (0, 9), 0.5f * std::pow (10.0f, -0.3f), 1.0e-6f);
}

TEST (ApplySampleEdits, DenoiseExpandsBelowTheNoiseFloor)
{
    // 10 blocks of 1024: nine of quiet noise at 0.01, one loud block at 0.5.
    const auto src = generate (1, 10240,
                               [] (int, int i)
                               {
                                   // Flipping the sign on each sample leaves the RMS of a block
                                   // equal to its amplitude, which makes the block levels exactly
                                   // the two amplitudes, 0.01 and 0.5.
                                   const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
                                   return i >= 9216 ? 0.5f * sign : 0.01f * sign;
                               });
    auto r = run (src, sr10, {op (SampleEditOp::denoise, 0, 0, 1.0f)});
    // floor = 0.01, threshold = 3 x 1.5 x 0.01 = 0.045; r = 0.01 / 0.045; gain = r^2 at full strength.
    const double ratio = 0.01 / (0.045 + 1.0e-9);
    EXPECT_NEAR (r.audio.getSample (0, 0), 0.01 * ratio * ratio, 1.0e-7);
    // 0.5 lies far above the threshold of 0.045, so its gain is 1 and the loud block passes
    // unchanged.
    EXPECT_FLOAT_EQ (r.audio.getSample (0, 9216), 0.5f);

    auto half = run (src, sr10, {op (SampleEditOp::denoise, 0, 0, 0.5f)});
    const double r2 = 0.01 / (2.0 * 1.5 * 0.01 + 1.0e-9);
    // At half strength the threshold drops to 0.03 and the expander's gain is mixed equally with
    // the dry signal: 0.5 + 0.5 / 9 is about 0.556. Sample 1 has an odd index, so it is negative.
    EXPECT_NEAR (half.audio.getSample (0, 1), -0.01 * (0.5 + 0.5 * r2 * r2), 1.0e-7);

    auto none = run (src, sr10, {op (SampleEditOp::denoise, 0, 0, 0.0f)});
    EXPECT_EQ (none.audio.getSample (0, 0), 0.01f);
}

TEST (ApplySampleEdits, ReverseRangeAndWhole)
{
    const auto src = ramp (6);
    // The range covers samples 1 to 3, so 2, 3, 4 becomes 4, 3, 2 while the samples around it stay
    // in place.
    auto part = run (src, sr10, {op (SampleEditOp::reverse, 0.1, 0.4)});
    const float expectPart[] = {1, 4, 3, 2, 5, 6};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (part.audio.getSample (0, i), expectPart[i]);
        EXPECT_EQ (part.audio.getSample (1, i), -expectPart[i]);
    }
    auto whole = run (src, sr10, {op (SampleEditOp::reverse)});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (whole.audio.getSample (0, i), (float)(6 - i));
}

TEST (ApplySampleEdits, MonoAndStereoConversion)
{
    const auto stereo = generate (2, 4, [] (int ch, int) { return ch == 0 ? 1.0f : 3.0f; });
    // The mono mix is the average of the channels, not their sum: (1 + 3) / 2 = 2.
    auto mono = run (stereo, sr10, {op (SampleEditOp::toMono)});
    ASSERT_EQ (mono.audio.getNumChannels(), 1);
    EXPECT_FLOAT_EQ (mono.audio.getSample (0, 2), 2.0f);
    EXPECT_EQ (run (stereo, sr10, {op (SampleEditOp::toStereo)}).audio.getNumChannels(), 2);

    const auto single = ramp (4, 1);
    EXPECT_EQ (run (single, sr10, {op (SampleEditOp::toMono)}).audio.getNumChannels(), 1);
    auto widened = run (single, sr10, {op (SampleEditOp::toStereo)});
    ASSERT_EQ (widened.audio.getNumChannels(), 2);
    EXPECT_EQ (widened.audio.getSample (1, 3), 4.0f);
}

TEST (ApplySampleEdits, ResampleChangesLengthAtTheSameRate)
{
    constexpr double sr = 44100.0;
    const auto second = generate (1, 44100, [] (int, int i) { return std::sin ((float)i * 0.01f); });
    // The op's value is the wanted length of the whole clip in seconds, not a factor: 2.0 s at
    // 44100 Hz is 88200 samples. The rate stays the same, so the clip plays longer and lower.
    auto slower = run (second, sr, {op (SampleEditOp::resample, 0, 0, 2.0f)});
    EXPECT_EQ (slower.audio.getNumSamples(), 88200);
    EXPECT_EQ (slower.rate, sr);
    EXPECT_DOUBLE_EQ (slower.seconds, 2.0);
    // Linear interpolation: sample 2j of the output lands near input sample j.
    EXPECT_NEAR (slower.audio.getSample (0, 20000), second.getSample (0, 10000), 1.0e-3f);

    auto unchanged = run (second, sr, {op (SampleEditOp::resample, 0, 0, 1.0f)});
    EXPECT_EQ (unchanged.audio.getNumSamples(), 44100);

    // A ranged resample: the total becomes the wanted length.
    const auto src = ramp (20, 1);
    // The range is samples 5 to 9. For a total of 25 out of 20, those 5 samples must become 5 + 25
    // - 20 = 10, filling positions 5 to 14, and the suffix moves to 15.
    auto ranged = run (src, sr10, {op (SampleEditOp::resample, 0.5, 1.0, 2.5f)});
    ASSERT_EQ (ranged.audio.getNumSamples(), 25);
    EXPECT_EQ (ranged.audio.getSample (0, 4), 5.0f);   // prefix kept
    EXPECT_EQ (ranged.audio.getSample (0, 5), 6.0f);   // segment starts on its first sample
    EXPECT_EQ (ranged.audio.getSample (0, 14), 10.0f); // and ends on its last
    EXPECT_EQ (ranged.audio.getSample (0, 15), 11.0f); // suffix kept

    auto hq = run (second, sr, {op (SampleEditOp::resample, 0, 0, 0.5f, 1)});
    EXPECT_EQ (hq.audio.getNumSamples(), 22050);
}

TEST (ApplySampleEdits, TimeStretchAndPitchShiftLengths)
{
    const auto tone = generate (2, 4000, [] (int, int i) { return 0.5f * std::sin ((float)i * 0.05f); });
    constexpr double sr = 1000.0;
    for (int algorithm : {0, 1}) // below the stretcher's lowest rate algorithm 1 falls back
    {
        // The 4000 samples last 4 s at this rate, so asking for 6 s stretches them by 1.5. A sine
        // of amplitude 0.5 has an RMS of about 0.354, and the 0.3 bound catches frames that cancel
        // each other.
        auto longer = run (tone, sr, {op (SampleEditOp::timeStretch, 0, 0, 6.0f, algorithm)});
        EXPECT_EQ (longer.audio.getNumSamples(), 6000);
        EXPECT_LE (longer.audio.getMagnitude (0, 6000), 0.51f);
        EXPECT_GT (longer.audio.getRMSLevel (0, 500, 5000), 0.3f);
        // Pitch kept: the same crossings per sample as the source.
        EXPECT_NEAR (zeroCrossings (longer.audio, 1000, 5000), zeroCrossings (tone, 1000, 3000) * 2, 4);

        auto octave = run (tone, sr, {op (SampleEditOp::pitchShift, 0, 0, 12.0f, algorithm)});
        EXPECT_EQ (octave.audio.getNumSamples(), 4000);
        EXPECT_GT (octave.audio.getRMSLevel (0, 500, 3000), 0.3f);
        // An octave up: twice the crossings over the same span.
        EXPECT_NEAR (zeroCrossings (octave.audio, 500, 3500), 2 * zeroCrossings (tone, 500, 3500), 4);
    }
    // Asking for the 4 s the clip already has, or shifting by a negligible part of a semitone,
    // must return the samples bit for bit, without a pass through the stretcher.
    EXPECT_EQ (run (tone, sr, {op (SampleEditOp::timeStretch, 0, 0, 4.0f)}).audio.getSample (0, 123),
               tone.getSample (0, 123));
    EXPECT_EQ (run (tone, sr, {op (SampleEditOp::pitchShift, 0, 0, 1.0e-7f)}).audio.getSample (1, 77),
               tone.getSample (1, 77));
}

TEST (ApplySampleEdits, HigherQualityStretchAndShiftAtAudioRates)
{
    constexpr double sr = 48000.0;
    const auto tone = generate (1, 24000, [] (int, int i) { return 0.5f * std::sin ((float)i * 0.05f); });

    auto longer = run (tone, sr, {op (SampleEditOp::timeStretch, 0, 0, 0.75f, 1)});
    ASSERT_EQ (longer.audio.getNumSamples(), 36000);
    EXPECT_GT (longer.audio.getRMSLevel (0, 6000, 24000), 0.3f);
    // Output samples 9000 to 27000 correspond to source samples 6000 to 18000 after a stretch of
    // 1.5. With the pitch kept, a span 1.5 times as long holds 1.5 times the crossings.
    EXPECT_NEAR (zeroCrossings (longer.audio, 9000, 27000), zeroCrossings (tone, 6000, 18000) * 1.5, 6);

    auto plain = run (tone, sr, {op (SampleEditOp::timeStretch, 0, 0, 0.75f, 0)});
    ASSERT_EQ (plain.audio.getNumSamples(), 36000);
    // Length and pitch checks would pass with either algorithm, so the largest difference between
    // the two outputs is what tells them apart.
    float difference = 0.0f;
    for (int i = 0; i < 36000; ++i)
        difference = std::max (difference, std::abs (plain.audio.getSample (0, i) - longer.audio.getSample (0, i)));
    EXPECT_GT (difference, 0.01f) << "the stretcher ran, not the plain method";

    auto octave = run (tone, sr, {op (SampleEditOp::pitchShift, 0, 0, 12.0f, 1)});
    ASSERT_EQ (octave.audio.getNumSamples(), 24000);
    EXPECT_NEAR (zeroCrossings (octave.audio, 6000, 18000), 2 * zeroCrossings (tone, 6000, 18000), 6);
}

TEST (ApplySampleEdits, WholeClipFlagsInOrder)
{
    // DC 0.5 plus a peak: DC goes first, then normalising sees the true peak.
    const auto src = generate (1, 4, [] (int, int i) { return i == 1 ? 1.5f : 0.5f; });
    auto r = run (src, sr10, {}, true, true, true, true);
    // After DC removal: {-0.25, 0.75, -0.25, -0.25}; normalise to 0.99; negate; reverse.
    const float scale = 0.99f / 0.75f;
    const float expected[] = {0.25f * scale, 0.25f * scale, -0.75f * scale, 0.25f * scale};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (r.audio.getSample (0, i), expected[i], 1.0e-6f) << i;
}

TEST (ApplySampleEdits, NormaliseLeavesHeadroomForGain)
{
    const auto src = generate (1, 3, [] (int, int i) { return i == 0 ? 0.5f : 0.1f; });
    // A gain of 2 lowers the normalising target to 0.99 / 2 = 0.495, so the clip peaks at 0.99
    // once that gain is applied later. A gain below 1 does not raise the target, as the next check
    // shows.
    EXPECT_NEAR (run (src, sr10, {}, false, true, false, false, 2.0f).audio.getSample (0, 0), 0.495f, 1.0e-6f);
    EXPECT_NEAR (run (src, sr10, {}, false, true, false, false, 0.5f).audio.getSample (0, 0), 0.99f, 1.0e-6f);
    // Silence has no peak to divide by, so it must stay at zero.
    const auto silent = generate (1, 3, [] (int, int) { return 0.0f; });
    EXPECT_EQ (run (silent, sr10, {}, false, true).audio.getSample (0, 0), 0.0f);
}

TEST (ApplySampleEdits, SourceIsNeverChanged)
{
    const auto src = ramp (10);
    Buffer copy;
    copy.makeCopyOf (src);
    // Turns on every whole-clip flag along with two ops, so a step that worked in place on the
    // input would show up in the comparison below.
    run (src, sr10, {op (SampleEditOp::reverse), op (SampleEditOp::scale, 0, 0, 6.0f)}, true, true, true, true);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ (src.getSample (0, i), copy.getSample (0, i));
}

// ---- primitives ----

TEST (SampleBufferPrimitives, ResampleLinear)
{
    const auto src = ramp (5, 1); // 1..5
    // Both ends map onto each other, so the step is (5 - 1) / (9 - 1) = 0.5 and the output rises
    // by half a unit per sample.
    const auto up = resampleLinear (src, 9);
    ASSERT_EQ (up.getNumSamples(), 9);
    for (int j = 0; j < 9; ++j)
        EXPECT_FLOAT_EQ (up.getSample (0, j), 1.0f + 0.5f * (float)j);
    // One output sample leaves no interval to divide into steps; the result is the first input
    // sample. An empty input instead gives silence of the requested length.
    const auto one = resampleLinear (src, 1);
    EXPECT_EQ (one.getNumSamples(), 1);
    EXPECT_EQ (one.getSample (0, 0), 1.0f);
    const auto empty = resampleLinear (Buffer (2, 0), 4);
    EXPECT_EQ (empty.getNumSamples(), 4);
    EXPECT_EQ (empty.getMagnitude (0, 4), 0.0f);
}

TEST (SampleBufferPrimitives, SpliceReplacesAMiddleRun)
{
    const auto src = ramp (6, 1);
    const auto ins = generate (1, 3, [] (int, int) { return 9.0f; });
    // Starting at sample 2, one sample (value 3) is replaced by three, so the length becomes 6 - 1
    // + 3 = 8.
    const auto out = spliceSamples (src, 2, 1, ins);
    const float expected[] = {1, 2, 9, 9, 9, 4, 5, 6};
    ASSERT_EQ (out.getNumSamples(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out.getSample (0, i), expected[i]);

    Buffer cleared (1, 2);
    cleared.clear();
    const auto zeros = spliceSamples (src, 0, 6, cleared);
    ASSERT_EQ (zeros.getNumSamples(), 2);
    EXPECT_EQ (zeros.getMagnitude (0, 2), 0.0f);
}

TEST (SampleBufferPrimitives, OverlapAddKeepsAConstantSignal)
{
    const auto dc = generate (1, 2000, [] (int, int) { return 0.4f; });
    const auto out = stretchOverlapAdd (dc, 3000);
    ASSERT_EQ (out.getNumSamples(), 3000);
    // Dividing by the summed window weights brings a constant back to its own level. Sample 0 is
    // left out because a Hann window begins at zero, so it has no weight there. The last frames
    // run out of source before 3000, hence the stop at 2900.
    for (int i = 1; i < 2900; ++i)
        ASSERT_NEAR (out.getSample (0, i), 0.4f, 1.0e-4f) << i;
    EXPECT_EQ (stretchOverlapAdd (dc, 0).getNumSamples(), 1);
}

TEST (SampleBufferPrimitives, HighQualityResample)
{
    const auto src = generate (1, 64, [] (int, int i) { return std::sin ((float)i * 0.3f); });
    const auto same = resampleBufferToLength (src, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (same.getSample (0, i), src.getSample (0, i));
    const auto one = resampleBufferToLength (src, 1);
    EXPECT_EQ (one.getNumSamples(), 1);
    EXPECT_EQ (one.getSample (0, 0), src.getSample (0, 0));

    // Halving: a tone at a tenth of the rate survives, one near Nyquist is removed.
    constexpr int n = 4096;
    const auto low =
        generate (1, n, [] (int, int i) { return std::sin (2.0f * juce::MathConstants<float>::pi * 0.1f * (float)i); });
    const auto high = generate (
        1, n, [] (int, int i) { return std::sin (2.0f * juce::MathConstants<float>::pi * 0.45f * (float)i); });
    // Halving doubles each tone's frequency relative to the rate. 0.1 becomes 0.2, still below the
    // limit of 0.5, while 0.45 would become 0.9 and fold back to an audible 0.1 if it were not
    // filtered out first.
    const auto lowOut = resampleBufferToLength (low, n / 2);
    const auto highOut = resampleBufferToLength (high, n / 2);
    // A unit sine has an RMS of sqrt(0.5). The window leaves out 256 samples at each end, where
    // the filter reaches past the signal.
    EXPECT_NEAR (lowOut.getRMSLevel (0, 256, n / 2 - 512), std::sqrt (0.5f), 0.03f);
    EXPECT_LT (highOut.getRMSLevel (0, 256, n / 2 - 512), 0.01f);
}
} // namespace
