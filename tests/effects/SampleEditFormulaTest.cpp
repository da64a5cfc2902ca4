// Each edit operation on a small known signal, against the samples its
// formula gives, worked out here step by step from the rules (not from the
// implementation): ranges by rounding half away from zero, fades by i / L,
// the expander's block levels, the linear resampler and the windowed
// overlap-add.
#include "effects/dsp/SampleEditApply.h"

#include "SampleEditTestOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One vector of samples per channel.
using Signal = std::vector<std::vector<float>>;

// Turns a time into a sample index from 0 to n. At 1000 Hz, 0.0125 s is 12.5 and becomes 13, and 5
// s in a 3000-sample clip becomes 3000. Clamping happens while the value is still a double, so a
// huge time cannot overflow the int.
int samplesOf (double sr, double seconds, int n)
{
    const double x = std::round (sr * seconds); // halves away from zero
    return (int)std::clamp (x, 0.0, (double)n);
}

// A run of samples from s up to but not including e, so its length is e - s and s == e means
// empty.
struct Span
{
    int s = 0, e = 0;
};

// Swaps ends given in the wrong order, so s <= e holds for the result. It may still be empty, and
// each caller decides what that means: cut and trim leave the signal alone, rangeOrWhole takes all
// of it.
Span rangeOf (double sr, double a, double b, int n)
{
    Span r{samplesOf (sr, a, n), samplesOf (sr, b, n)};
    if (r.e < r.s)
        std::swap (r.s, r.e);
    return r;
}

// The test comes after rounding and clamping. 0.3 to 0.3 therefore selects the whole signal, and
// so does a range that lies wholly past the end.
Span rangeOrWhole (double sr, double a, double b, int n)
{
    const auto r = rangeOf (sr, a, b, n);
    return r.s < r.e ? r : Span{0, n};
}

// Differs from rangeOf in two ways: reversed ends are not swapped but select the whole signal, and
// the choice is made in seconds, before rounding. A range such as 0.0101 to 0.0102 at 1000 Hz thus
// gives the empty span 10 to 10, which callers catch with len <= 0.
Span lengthChangeRange (double sr, double a, double b, int n)
{
    return a < b ? Span{samplesOf (sr, a, n), samplesOf (sr, b, n)} : Span{0, n};
}

Signal slice (const Signal& x, int from, int to)
{
    Signal out;
    for (const auto& ch : x)
        out.emplace_back (ch.begin() + from, ch.begin() + to);
    return out;
}

// Replaces b samples starting at a with insert; b is a count, not an end position. insert needs
// one entry per channel of x, though each may be empty or of another length than b.
Signal spliced (const Signal& x, int a, int b, const Signal& insert)
{
    Signal out;
    for (size_t c = 0; c < x.size(); ++c)
    {
        std::vector<float> ch (x[c].begin(), x[c].begin() + a);
        ch.insert (ch.end(), insert[c].begin(), insert[c].end());
        ch.insert (ch.end(), x[c].begin() + a + b, x[c].end());
        out.push_back (ch);
    }
    return out;
}

// step = (len - 1) / (count - 1); out[j] = in[i] + (in[i + 1] - in[i]) x (p - i).
Signal linear (const Signal& x, int count)
{
    Signal out;
    for (const auto& in : x)
    {
        const int len = (int)in.size();
        std::vector<float> o ((size_t)count);
        // Needs a count of at least 2, since the first and last outputs are pinned to the first
        // and last inputs and the step divides what lies between. Going from 5 samples to 9 gives
        // a step of 0.5, so output 3 sits at 1.5, halfway between inputs 1 and 2.
        const double step = (double)(len - 1) / (double)(count - 1);
        for (int j = 0; j < count; ++j)
        {
            const double p = j * step;
            // At the last output p reaches len - 1. Clamping i and its right neighbour keeps both
            // reads inside the input there.
            const int i = std::clamp ((int)p, 0, len - 1);
            o[(size_t)j] = in[(size_t)i] + (in[(size_t)std::min (i + 1, len - 1)] - in[(size_t)i]) * (float)(p - i);
        }
        out.push_back (o);
    }
    return out;
}

// W = c / 4 in 128..1024, Ha = W / 4, Hs = round(count / c x Ha), Hann window, weights, first count samples.
Signal overlapAdd (const Signal& x, int count)
{
    // Worked for 3000 samples stretched to 4500: w = 750, ha = 187, and hs = round(1.5 x 187) =
    // round(280.5) = 281.
    const int c = (int)x[0].size();
    const int w = std::clamp (c / 4, 128, 1024);
    const int ha = std::max (w / 4, 1);
    const int hs = std::max (1, (int)std::round ((double)count / c * ha));
    // Room for one more window past count, so the frames near the end can be written without being
    // cut at the final length. The surplus is dropped by the resize at the end.
    const int g = count + w + 2;
    std::vector<float> window ((size_t)w);
    for (int k = 0; k < w; ++k)
        window[(size_t)k] = (float)(0.5 - 0.5 * std::cos (2.0 * M_PI * k / std::max (w - 1, 1)));

    Signal acc (x.size(), std::vector<float> ((size_t)g, 0.0f));
    std::vector<float> weight ((size_t)g, 0.0f);
    int u = 0;
    double p = 0.0;
    // Frames are read every ha samples and written every hs samples without being resampled
    // themselves. That changes the duration and leaves the pitch alone.
    while (u < g && (int)p < c)
    {
        const int s = std::clamp ((int)std::round (p), 0, c - 1);
        // The frame is shortened where it would run past the output or the source, so the last
        // frames may hold fewer than w samples.
        const int m = std::min ({g - u, c - s, w});
        if (m < 1)
            break;
        for (size_t ch = 0; ch < x.size(); ++ch)
            for (int k = 0; k < m; ++k)
                acc[ch][(size_t)(u + k)] += x[ch][(size_t)(s + k)] * window[(size_t)k];
        // Weights are summed once per frame, outside the channel loop, because the channels share
        // the same window positions.
        for (int k = 0; k < m; ++k)
            weight[(size_t)(u + k)] += window[(size_t)k];
        u += hs;
        p += ha;
    }
    for (auto& ch : acc)
    {
        // Dividing by the weight evens out the varying overlap. Where almost no window reached, as
        // at sample 0 where the Hann window is zero, the sum is left as it is instead of being
        // divided by nearly nothing.
        for (int i = 0; i < g; ++i)
            if (weight[(size_t)i] > 1.0e-6f)
                ch[(size_t)i] /= weight[(size_t)i];
        ch.resize ((size_t)count);
    }
    return acc;
}

// Pairs one edit with the reference function that predicts its output. The same edit goes to both
// applySampleEditOps and expected, so the two cannot disagree about parameters.
struct Case
{
    const char* name;
    SampleEditOp edit;
    Signal (*expected) (const Signal&, double sr, const SampleEditOp&);
};

// For 0.1004 to 0.2506 at 1000 Hz the span is 100 to 251, so 151 samples go and 2849 of 3000
// remain. An empty span, or one that would remove everything, leaves the signal as it was.
Signal cut (const Signal& x, double sr, const SampleEditOp& o)
{
    const int n = (int)x[0].size();
    const auto r = rangeOf (sr, o.startSec, o.endSec, n);
    if (!(r.s < r.e) || n - (r.e - r.s) <= 0)
        return x;
    // The insert is one empty vector per channel, because spliced indexes it by channel even when
    // there is nothing to add.
    return spliced (x, r.s, r.e - r.s, Signal (x.size()));
}

// 0.0125 to 1.2 keeps samples 13 to 1199, which is 1187 of them; an empty span keeps everything.
Signal trim (const Signal& x, double sr, const SampleEditOp& o)
{
    const auto r = rangeOf (sr, o.startSec, o.endSec, (int)x[0].size());
    return r.s < r.e ? slice (x, r.s, r.e) : x;
}

// The factor runs from 0 to (len - 1) / len and stops short of 1. Over 500 samples the last
// fade-in factor is 0.998 and the last fade-out factor 0.002.
Signal fade (const Signal& x, double sr, const SampleEditOp& o, bool in)
{
    auto y = x;
    const auto r = rangeOrWhole (sr, o.startSec, o.endSec, (int)x[0].size());
    const int len = r.e - r.s;
    for (auto& ch : y)
        for (int i = 0; i < len; ++i)
        {
            const float f = (float)i / (float)len;
            ch[(size_t)(r.s + i)] *= in ? f : 1.0f - f;
        }
    return y;
}

// Case holds a plain function pointer with three parameters, so the direction flag has to be bound
// in these two wrappers.
Signal fadeIn (const Signal& x, double sr, const SampleEditOp& o) { return fade (x, sr, o, true); }
Signal fadeOut (const Signal& x, double sr, const SampleEditOp& o) { return fade (x, sr, o, false); }

Signal gainOver (const Signal& x, Span r, float g)
{
    auto y = x;
    for (auto& ch : y)
        for (int i = r.s; i < r.e; ++i)
            ch[(size_t)i] *= g;
    return y;
}

Signal maximize (const Signal& x, double sr, const SampleEditOp& o)
{
    const auto r = rangeOrWhole (sr, o.startSec, o.endSec, (int)x[0].size());
    // Zero or a negative value means no target was given; a target above 0.99 is held to 0.99.
    const float target = o.value > 0.0f ? std::min (o.value, 0.99f) : 0.99f;
    float peak = 0.0f;
    for (const auto& ch : x)
        for (int i = r.s; i < r.e; ++i)
            peak = std::max (peak, std::abs (ch[(size_t)i]));
    // Near silence is not boosted, and a gain of 1% or less is skipped, which also rules out
    // lowering the level. A peak of 0.985 against 0.99 gives about 1.005, so the signal is
    // returned as it is.
    if (peak < 1.0e-4f || target / peak <= 1.01f)
        return x;
    return gainOver (x, r, target / peak);
}

Signal denoise (const Signal& x, double sr, const SampleEditOp& o)
{
    const auto r = rangeOrWhole (sr, o.startSec, o.endSec, (int)x[0].size());
    const double strength = std::clamp ((double)o.value, 0.0, 1.0);
    if (strength == 0.0)
        return x;
    // One RMS level per block, taken over all channels together. A span of 3000 samples gives
    // blocks of 1024, 1024 and 952, and the short one is averaged over its own length.
    std::vector<double> levels;
    for (int b = r.s; b < r.e; b += 1024)
    {
        const int len = std::min (1024, r.e - b);
        double sum = 0.0;
        for (const auto& ch : x)
            for (int i = b; i < b + len; ++i)
                sum += (double)ch[(size_t)i] * ch[(size_t)i];
        levels.push_back (std::sqrt (sum / ((double)len * (double)x.size())));
    }
    std::sort (levels.begin(), levels.end());
    // Picks a level from the quiet end of the sorted list as the noise floor. With 25 blocks the
    // index is int(2.5) - 1 = 1, the second quietest; with 3 blocks it would be -1 and is raised
    // to 0.
    const int k = std::max (0, (int)((float)levels.size() * 0.1f) - 1);
    const double floor = levels[(size_t)k];
    // A floor of zero would make the threshold zero too, leaving nothing to expand against.
    if (floor <= 0.0)
        return x;
    // The threshold grows with strength, from 3 times the floor at 0.5 to 4.5 times at 1.
    const double threshold = (2.0 * strength + 1.0) * 1.5 * floor;
    auto y = x;
    for (auto& ch : y)
        for (int i = r.s; i < r.e; ++i)
        {
            const double v = ch[(size_t)i];
            const double ratio = std::abs (v) / (threshold + 1.0e-9);
            const double g = ratio < 1.0 ? ratio * ratio : 1.0;
            // Mixes the expanded sample with the dry one. At strength 0.5 a sample at half the
            // threshold has g = 0.25, so it is scaled by 0.5 + 0.125 = 0.625.
            ch[(size_t)i] = (float)(v * ((1.0 - strength) + strength * g));
        }
    return y;
}

Signal scale (const Signal& x, double sr, const SampleEditOp& o)
{
    const auto r = rangeOrWhole (sr, o.startSec, o.endSec, (int)x[0].size());
    // At -100 dB or below the factor is exactly 0 instead of a very small number.
    return gainOver (x, r, o.value > -100.0f ? std::pow (10.0f, o.value * 0.05f) : 0.0f);
}

// The new length of the segment that makes the total `value` seconds.
int newSegmentLength (double sr, const SampleEditOp& o, int n, int len)
{
    // The requested total is held to at least 1 ms and at least one sample. Cutting a 3000-sample
    // clip to 2.6 s through a 1000-sample range gives 1000 + 2600 - 3000 = 600 samples for that
    // range.
    const int total = std::max (1, (int)std::round (std::max ((double)o.value, 0.001) * sr));
    return std::max (1, len + total - n);
}

Signal resample (const Signal& x, double sr, const SampleEditOp& o)
{
    const int n = (int)x[0].size();
    const auto r = lengthChangeRange (sr, o.startSec, o.endSec, n);
    const int len = r.e - r.s, len2 = newSegmentLength (sr, o, n, len);
    // An unchanged length returns the input itself, so no interpolation error can enter.
    if (len <= 0 || len2 == len)
        return x;
    return spliced (x, r.s, len, linear (slice (x, r.s, r.e), len2));
}

// Uses the same length arithmetic as resample but fills the segment by overlap-add, which keeps
// the pitch. Samples 1000 to 1999 with a total of 2.4 s become 1000 + 2400 - 3000 = 400 samples.
Signal timeStretch (const Signal& x, double sr, const SampleEditOp& o)
{
    const int n = (int)x[0].size();
    const auto r = lengthChangeRange (sr, o.startSec, o.endSec, n);
    const int len = r.e - r.s, len2 = newSegmentLength (sr, o, n, len);
    if (len <= 0 || len2 == len)
        return x;
    return spliced (x, r.s, len, overlapAdd (slice (x, r.s, r.e), len2));
}

// Works in two steps: linear resampling to len / ratio changes pitch and duration together, then
// overlapAdd brings the duration back to len. Up 7 semitones the ratio is about 1.498, so 3000
// samples go to 2002 and back to 3000.
Signal pitchShift (const Signal& x, double sr, const SampleEditOp& o)
{
    if (std::abs (o.value) < 1.0e-6f)
        return x;
    const double ratio = std::pow (2.0, o.value / 12.0);
    const int n = (int)x[0].size();
    const auto r = lengthChangeRange (sr, o.startSec, o.endSec, n);
    const int len = r.e - r.s;
    // For a downward shift this is longer than the segment: an octave down turns 2000 samples into
    // 4000 before overlapAdd halves them again.
    const int squeezed = std::max (1, (int)std::round (len / ratio));
    if (len <= 0 || squeezed == len)
        return x;
    return spliced (x, r.s, len, overlapAdd (linear (slice (x, r.s, r.e), squeezed), len));
}

// Both ends round up in the ranged case: 10.5 becomes 11 and 20.5 becomes 21, so samples 11 to 20
// are reversed.
Signal reverse (const Signal& x, double sr, const SampleEditOp& o)
{
    auto y = x;
    const auto r = rangeOrWhole (sr, o.startSec, o.endSec, (int)x[0].size());
    for (auto& ch : y)
        std::reverse (ch.begin() + r.s, ch.begin() + r.e);
    return y;
}

Signal toMono (const Signal& x, double, const SampleEditOp&)
{
    if (x.size() < 2)
        return x;
    std::vector<float> sum (x[0].size(), 0.0f);
    for (const auto& ch : x)
        for (size_t i = 0; i < ch.size(); ++i)
            sum[i] += ch[i];
    // Scaling by one over the channel count makes this an average, so the mix is no louder than
    // the loudest channel.
    for (auto& v : sum)
        v *= 1.0f / (float)x.size();
    return {sum};
}

// Only a mono signal is widened, by copying its channel; anything else passes through unchanged.
Signal toStereo (const Signal& x, double, const SampleEditOp&)
{
    return x.size() == 1 ? Signal{x[0], x[0]} : x;
}

// Takes the buffer's length from the first channel, so x needs at least one channel and all of
// them must be equally long.
juce::AudioBuffer<float> toBuffer (const Signal& x)
{
    juce::AudioBuffer<float> b ((int)x.size(), (int)x[0].size());
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, x[(size_t)c][(size_t)i]);
    return b;
}

// A stereo signal that tells every sample apart: a decaying tone over a slow
// ramp, the right channel a different mix, with a quiet stretch in the middle
// for the expander's noise floor.
Signal knownSignal (int n, int channels)
{
    Signal x ((size_t)channels, std::vector<float> ((size_t)n));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
        {
            // With 3000 samples the quiet part is samples 1000 to 1499, at a hundredth of the
            // level.
            const float quiet = (i >= n / 3 && i < n / 2) ? 0.01f : 1.0f;
            x[(size_t)c][(size_t)i] =
                quiet * (0.6f * std::sin (0.07f * (float)i * (float)(c + 1)) + 0.2f * (float)i / (float)n - 0.1f);
        }
    return x;
}
} // namespace

TEST (SampleEditFormulas, EveryOperationGivesTheSamplesOfItsFormula)
{
    constexpr double sr = 1000.0; // one sample per millisecond
    using T = SampleEditOp;
    const Case cases[] = {
        {"cut a range", op (T::cut, 0.1004, 0.2506), cut},
        {"cut with the ends swapped", op (T::cut, 0.9, 0.3), cut},
        {"cut of everything is ignored", op (T::cut, 0.0, 5.0), cut},
        {"trim", op (T::trim, 0.0125, 1.2), trim},
        {"fade in over a range", op (T::fadeIn, 0.2, 0.7), fadeIn},
        {"fade in with no range: the whole buffer", op (T::fadeIn, 0.3, 0.3), fadeIn},
        {"fade out", op (T::fadeOut, 1.0, 2.0), fadeOut},
        {"maximise to 0.9 in a range", op (T::maximize, 0.5, 0.6, 0.9f), maximize},
        {"maximise with no target goes to 0.99", op (T::maximize, 0.0, 0.0, 0.0f), maximize},
        {"maximise never lowers", op (T::maximize, 0.0, 0.0, 0.3f), maximize},
        {"denoise half strength", op (T::denoise, 0.0, 0.0, 0.5f), denoise},
        {"denoise full strength in a range", op (T::denoise, 0.1, 2.9, 1.0f), denoise},
        {"denoise off", op (T::denoise, 0.0, 0.0, 0.0f), denoise},
        {"scale -6 dB", op (T::scale, 0.25, 0.75, -6.0f), scale},
        {"scale -100 dB silences", op (T::scale, 0.0, 0.0, -100.0f), scale},
        {"resample to 4 s", op (T::resample, 0.0, 0.0, 4.0f), resample},
        {"resample a range shorter", op (T::resample, 0.5, 1.5, 2.6f), resample},
        {"resample to the same length", op (T::resample, 0.0, 0.0, 3.0f), resample},
        {"time-stretch to 4.5 s", op (T::timeStretch, 0.0, 0.0, 4.5f), timeStretch},
        {"time-stretch a range shorter", op (T::timeStretch, 1.0, 2.0, 2.4f), timeStretch},
        {"pitch up a fifth", op (T::pitchShift, 0.0, 0.0, 7.0f), pitchShift},
        {"pitch down an octave in a range", op (T::pitchShift, 0.5, 2.5, -12.0f), pitchShift},
        {"reverse a range", op (T::reverse, 0.0105, 0.0205), reverse},
        {"reverse everything", op (T::reverse), reverse},
        {"to mono", op (T::toMono), toMono},
        {"to stereo of a stereo buffer", op (T::toStereo), toStereo},
    };

    // 3000 samples at 1000 Hz last 3 s. The cases rely on this: a resample to 3.0 s must change
    // nothing, and a range ending at 5.0 s is clamped.
    const auto source = knownSignal (3000, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts again from the untouched source, so the result of one edit does not
        // feed the next.
        const auto expected = c.expected (source, sr, c.edit);
        juce::AudioBuffer<float> out;
        double rate = -1.0, seconds = -1.0;
        bool hasAudio = false;
        ASSERT_TRUE (applySampleEditOps (toBuffer (source), sr, {c.edit}, false, false, false, false, out, rate,
                                         seconds, hasAudio, 1.0f));
        EXPECT_EQ (rate, sr);
        // The sizes must agree before the samples are compared, because the loop below indexes
        // expected by the dimensions of out.
        ASSERT_EQ (out.getNumChannels(), (int)expected.size());
        ASSERT_EQ (out.getNumSamples(), (int)expected[0].size());
        EXPECT_DOUBLE_EQ (seconds, (double)expected[0].size() / sr);
        // Keeping just the largest error and its position gives one readable failure per case
        // instead of one per sample. worstAt stays -1 when every sample matches exactly.
        float worst = 0.0f;
        int worstAt = -1;
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (const float d = std::abs (out.getSample (ch, i) - expected[(size_t)ch][(size_t)i]); d > worst)
                {
                    worst = d;
                    worstAt = i;
                }
        // The tolerance allows for float rounding, since the two sides need not do their
        // arithmetic in the same order.
        EXPECT_LE (worst, 1.0e-5f) << "at sample " << worstAt;
    }
}

TEST (SampleEditFormulas, ToStereoCopiesAMonoBufferAndToMonoAveragesThree)
{
    const Signal mono{{0.25f, -0.5f, 1.0f}};
    juce::AudioBuffer<float> out;
    double rate = 0.0, seconds = 0.0;
    bool hasAudio = false;
    ASSERT_TRUE (applySampleEditOps (toBuffer (mono), 10.0, {op (SampleEditOp::toStereo)}, false, false, false, false,
                                     out, rate, seconds, hasAudio, 1.0f));
    ASSERT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (out.getSample (1, 1), -0.5f);
    EXPECT_EQ (out.getSample (0, 2), 1.0f);

    // Three channels of one sample each: (3 + 0 - 6) / 3 = -1. This shows that the divisor is the
    // channel count and not a fixed 2.
    const Signal three{{3.0f}, {0.0f}, {-6.0f}};
    ASSERT_TRUE (applySampleEditOps (toBuffer (three), 10.0, {op (SampleEditOp::toMono)}, false, false, false, false,
                                     out, rate, seconds, hasAudio, 1.0f));
    ASSERT_EQ (out.getNumChannels(), 1);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), -1.0f);
}

TEST (SampleEditFormulas, TheWholeClipFlagsFollowTheirFormulasInOrder)
{
    // Mean of channel 0 is 0.25; after removal the peak is 0.75, normalised to 0.99 / 2 for a gain of 2.
    const Signal x{{1.0f, 0.0f, 0.0f, 0.0f}};
    juce::AudioBuffer<float> out;
    double rate = 0.0, seconds = 0.0;
    bool hasAudio = false;
    ASSERT_TRUE (applySampleEditOps (toBuffer (x), 4.0, {}, true, true, true, true, out, rate, seconds, hasAudio, 2.0f));
    const float k = 0.495f / 0.75f;
    const float expected[] = {0.25f * k, 0.25f * k, 0.25f * k, -0.75f * k}; // negated, then reversed
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (out.getSample (0, i), expected[i], 1.0e-6f) << i;
    // Four samples at 4 Hz last one second; the flags change values and order but not the length.
    EXPECT_DOUBLE_EQ (seconds, 1.0);
}
