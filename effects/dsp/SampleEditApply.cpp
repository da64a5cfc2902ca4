/*
 * Copies the source into a work buffer, runs the edits over it in list order, applies the
 * whole-clip flags and moves the result out. An edit gets the work buffer by reference and either
 * changes samples in place or replaces the buffer, so length and channel count can differ from one
 * edit to the next. Seconds are therefore turned into sample positions anew for each edit. Edits
 * that set a new length or pitch cut out a segment, transform the copy and splice it back.
 */
#include "effects/dsp/SampleEditApply.h"

#include "effects/dsp/HighQualityResample.h"
#include "effects/dsp/SampleBufferPrimitives.h"
#include "effects/dsp/StretchWrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using Buffer = juce::AudioBuffer<float>;

// Half-open: start is included and end is not, so start == end is empty.
struct SampleRange
{
    int start = 0;
    int end = 0;

    int length() const noexcept { return end - start; }
    bool isValid() const noexcept { return start < end; }
};

// Runs body (start, length) over slices of [0, n) on a few threads when n is
// long enough to pay for them: a long clip's first touch of fresh memory is
// mostly page faults, which spread over threads. The caller takes the first
// slice and joins the rest before returning.
template <typename Body>
void inSlices (int n, Body&& body)
{
    constexpr int minimumSlice = 1 << 20;
    // 5,000,000 samples give 4 slices of 1,250,000; below 2,097,152 everything runs on the calling
    // thread.
    const int slices = std::clamp (n / minimumSlice, 1, 8);
    if (slices <= 1)
    {
        body (0, n);
        return;
    }
    const int step = (n + slices - 1) / slices;
    std::vector<std::thread> helpers;
    // Helpers hold body by reference, so they must be joined before this function returns. Slices
    // don't overlap, which lets body write to its own without a lock.
    for (int s = 1; s < slices; ++s)
        helpers.emplace_back ([&body, s, step, n] { body (s * step, std::min (n, (s + 1) * step) - s * step); });
    body (0, std::min (n, step));
    for (auto& t : helpers)
        t.join();
}

// The source's samples into work, sized to match.
void copyInSlices (Buffer& work, const Buffer& source)
{
    const int channels = source.getNumChannels(), n = source.getNumSamples();
    work.setSize (channels, n, false, false, false);
    if (source.hasBeenCleared())
    {
        work.clear();
        return;
    }
    // Pointers taken here, once: the buffer's own accessors write its flags.
    float* const* to = work.getArrayOfWritePointers();
    const float* const* from = source.getArrayOfReadPointers();
    inSlices (n, [&] (int start, int length)
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::copy (to[ch] + start, from[ch] + start, length);
    });
}

// round(sr x seconds), halves away from zero, clamped to 0..n (NaN gives 0).
int secondsToSample (double sampleRate, double seconds, int n)
{
    const auto x = std::round (sampleRate * seconds);
    // The negated test sends NaN here too. The comparison with n comes before the cast, so a huge
    // or infinite value never reaches int.
    if (!(x > 0.0))
        return 0;
    return x >= (double)n ? n : (int)x;
}

// Ends given in the wrong order are swapped; the result can still be empty, and callers test for
// that.
SampleRange rangeOf (const SampleEditOp& op, double sr, int n)
{
    SampleRange r{secondsToSample (sr, op.startSec, n), secondsToSample (sr, op.endSec, n)};
    if (r.end < r.start)
        std::swap (r.start, r.end);
    return r;
}

// In-place edits take an empty range as the whole clip, whereas cut and trim use rangeOf and then
// do nothing.
SampleRange rangeOrWhole (const SampleEditOp& op, double sr, int n)
{
    const auto r = rangeOf (op, sr, n);
    return r.isValid() ? r : SampleRange{0, n};
}

// The range of the length-changing edits: compared in seconds, not samples.
SampleRange lengthChangeRange (const SampleEditOp& op, double sr, int n)
{
    // A reversed or equal pair means the whole clip here. A tiny positive one, such as 1.0 to
    // 1.000001 s at 48000 Hz, rounds to an empty range, and the caller then does nothing instead
    // of changing the whole clip.
    if (op.startSec < op.endSec)
        return {secondsToSample (sr, op.startSec, n), secondsToSample (sr, op.endSec, n)};
    return {0, n};
}

// New segment length that makes the total op.value seconds; -1 when that
// length is beyond what a buffer can hold.
int targetSegmentLength (const SampleEditOp& op, double sr, int n, int segmentLength)
{
    const double seconds = op.value > 0.001f ? (double)op.value : 0.001;
    const double total = std::max (1.0, std::round (seconds * sr));
    // The segment alone absorbs the change: a 48000-sample clip, a 12000-sample segment and a
    // total of 72000 give 12000 + 72000 - 48000 = 36000. The segment keeps at least one sample, so
    // the total can end up longer than asked.
    const double length = std::max (1.0, (double)segmentLength + total - (double)n);
    // Leaves room for n, because spliceSamples adds n and the insert length as ints.
    if (length > (double)std::numeric_limits<int>::max() - (double)n)
        return -1;
    return (int)length;
}

Buffer copySegment (const Buffer& work, int start, int length)
{
    Buffer segment (work.getNumChannels(), length);
    for (int ch = 0; ch < work.getNumChannels(); ++ch)
        segment.copyFrom (ch, 0, work, ch, start, length);
    return segment;
}

// The new buffer isn't cleared first; the two ranges together fill it exactly.
Buffer keepRanges (const Buffer& work, SampleRange first, SampleRange second)
{
    Buffer out (work.getNumChannels(), first.length() + second.length());
    for (int ch = 0; ch < work.getNumChannels(); ++ch)
    {
        if (first.length() > 0)
            out.copyFrom (ch, 0, work, ch, first.start, first.length());
        if (second.length() > 0)
            out.copyFrom (ch, first.length(), work, ch, second.start, second.length());
    }
    return out;
}

// One peak over all channels, so a gain derived from it is the same for each and their balance
// holds.
float peakOf (const Buffer& work, SampleRange r)
{
    float peak = 0.0f;
    for (int ch = 0; ch < work.getNumChannels(); ++ch)
        peak = std::max (peak, work.getMagnitude (ch, r.start, r.length()));
    return peak;
}

void applyFade (Buffer& work, SampleRange r, bool fadeIn)
{
    const int len = r.length();
    for (int ch = 0; ch < work.getNumChannels(); ++ch)
    {
        auto* x = work.getWritePointer (ch, r.start);
        for (int i = 0; i < len; ++i)
        {
            // For 4 samples rising runs 0, 0.25, 0.5, 0.75: a fade-in starts at silence, and a
            // fade-out starts at full level and ends at 0.25.
            const float rising = (float)i / (float)len;
            x[i] *= fadeIn ? rising : 1.0f - rising;
        }
    }
}

void applyMaximize (Buffer& work, SampleRange r, float value)
{
    const float target = value > 0.0f ? std::min (value, 0.99f) : 0.99f;
    const float peak = peakOf (work, r);
    // Near-silence is left alone, which also avoids dividing by a zero peak. Peak 0.5 with target
    // 0.99 gives a gain of 1.98.
    if (peak < 1.0e-4f || target / peak <= 1.01f)
        return; // never attenuates
    work.applyGain (r.start, r.length(), target / peak);
}

// Downward expander below a threshold taken from the stretch's own noise floor.
void applyDenoise (Buffer& work, SampleRange r, float value)
{
    const double strength = std::clamp ((double)value, 0.0, 1.0);
    if (!(strength > 0.0))
        return;

    constexpr int blockSize = 1024;
    const int channels = work.getNumChannels();
    std::vector<double> levels;
    for (int b = r.start; b < r.end; b += blockSize)
    {
        const int len = std::min (blockSize, r.end - b);
        double sum = 0.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* x = work.getReadPointer (ch, b);
            for (int i = 0; i < len; ++i)
                sum += (double)x[i] * (double)x[i];
        }
        levels.push_back (std::sqrt (sum / ((double)len * channels)));
    }

    const auto count = (int)levels.size();
    // Index of the level about a tenth of the way up: 100 blocks give 9, the tenth quietest, and
    // fewer than 20 give 0, the quietest. nth_element puts that level in place without a full
    // sort. The range must not be empty, or there would be no level to pick.
    const int k = std::max (0, (int)((float)count * 0.1f) - 1);
    std::nth_element (levels.begin(), levels.begin() + k, levels.end());
    const double floor = levels[(size_t)k];
    // When the chosen block is pure silence there is no floor to measure against, and the audio
    // stays as it is.
    if (!(floor > 0.0))
        return;

    // Strength 1 puts the threshold at 4.5 times the floor, strength 0.5 at 3 times.
    const double threshold = (2.0 * strength + 1.0) * 1.5 * floor;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* x = work.getWritePointer (ch, r.start);
        for (int i = 0; i < r.length(); ++i)
        {
            const double ratio = std::abs ((double)x[i]) / (threshold + 1.0e-9);
            // Below the threshold g falls with the square of the level: a sample at half the
            // threshold gets 0.25, which strength 0.5 blends to 0.5 + 0.5 x 0.25 = 0.625.
            const double g = ratio < 1.0 ? ratio * ratio : 1.0;
            x[i] = (float)((double)x[i] * ((1.0 - strength) + strength * g));
        }
    }
}

void applyScale (Buffer& work, SampleRange r, float value)
{
    // value is in decibels: -20 gives 0.1, and -100 or lower gives exactly 0. 0 dB gives exactly
    // 1, so the multiply is skipped.
    const float gain = value > -100.0f ? std::pow (10.0f, value * 0.05f) : 0.0f;
    if (gain == 1.0f || !r.isValid())
        return;
    const int channels = work.getNumChannels();
    float* const* x = work.getArrayOfWritePointers();
    inSlices (r.length(), [&] (int start, int length)
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::multiply (x[ch] + r.start + start, gain, length);
    });
}

// The length-changing edits: the edited range is cut out, given its new
// length by the edit's own method, and spliced back.
template <typename Transform>
void replaceSegmentWithNewLength (Buffer& work, const SampleEditOp& op, double sr, Transform transform)
{
    const int n = work.getNumSamples();
    const auto r = lengthChangeRange (op, sr, n);
    if (r.length() <= 0)
        return;
    const int newLength = targetSegmentLength (op, sr, n, r.length());
    // An unchanged length returns early, so the segment isn't put through the transform for
    // nothing.
    if (newLength < 0 || newLength == r.length())
        return;

    const auto segment = copySegment (work, r.start, r.length());
    work = spliceSamples (work, r.start, r.length(), transform (segment, newLength));
}

void applyResample (Buffer& work, const SampleEditOp& op, double sr)
{
    replaceSegmentWithNewLength (work, op, sr, [&op] (const Buffer& segment, int newLength) {
        return op.algorithm == 1 ? resampleBufferToLength (segment, newLength) : resampleLinear (segment, newLength);
    });
}

void applyTimeStretch (Buffer& work, const SampleEditOp& op, double sr)
{
    replaceSegmentWithNewLength (work, op, sr, [&op, sr] (const Buffer& segment, int newLength) {
        Buffer stretched;
        // Overlap-add is both the method for other algorithm values and the fallback when
        // timeStretchBuffer returns false.
        if (op.algorithm != 1 || !timeStretchBuffer (segment, sr, newLength, stretched))
            stretched = stretchOverlapAdd (segment, newLength);
        return stretched;
    });
}

void applyPitchShift (Buffer& work, const SampleEditOp& op, double sr)
{
    if (std::abs (op.value) < 1.0e-6f)
        return;
    const double ratio = std::pow (2.0, (double)op.value / 12.0);
    if (!(ratio > 0.0))
        return;

    const int n = work.getNumSamples();
    const auto r = lengthChangeRange (op, sr, n);
    const int len = r.length();
    if (len <= 0)
        return;

    const auto segment = copySegment (work, r.start, len);
    if (op.algorithm == 1)
    {
        Buffer shifted;
        if (pitchShiftBuffer (segment, sr, (double)op.value, shifted))
        {
            work = spliceSamples (work, r.start, len, shifted);
            return;
        }
    }

    // Reached without algorithm 1 or when pitchShiftBuffer returns false. Resampling moves the
    // pitch and stretching restores the length: value 12 gives ratio 2, so 48000 samples are
    // squeezed to 24000, an octave up, then stretched back to 48000 with the pitch kept.
    const double scaled = std::round ((double)len / ratio);
    if (!(scaled < (double)std::numeric_limits<int>::max()))
        return;
    const int squeezed = std::max (1, (int)scaled);
    if (squeezed == len)
        return;
    work = spliceSamples (work, r.start, len, stretchOverlapAdd (resampleLinear (segment, squeezed), len));
}

void applyToMono (Buffer& work)
{
    const int channels = work.getNumChannels();
    if (channels < 2)
        return;
    const int n = work.getNumSamples();
    Buffer mono (1, n);
    // mono starts uninitialised, so the first channel is copied and the others are added to it.
    // The gain of 1 / channels makes this an average: identical channels keep their level.
    mono.copyFrom (0, 0, work, 0, 0, n);
    for (int ch = 1; ch < channels; ++ch)
        mono.addFrom (0, 0, work, ch, 0, n);
    mono.applyGain (1.0f / (float)channels);
    work = std::move (mono);
}

void applyToStereo (Buffer& work)
{
    if (work.getNumChannels() != 1)
        return;
    const int n = work.getNumSamples();
    Buffer stereo (2, n);
    stereo.copyFrom (0, 0, work, 0, 0, n);
    stereo.copyFrom (1, 0, work, 0, 0, n);
    work = std::move (stereo);
}

void applyOne (Buffer& work, const SampleEditOp& op, double sr)
{
    const int n = work.getNumSamples();
    switch (op.type)
    {
    case SampleEditOp::cut:
    {
        const auto r = rangeOf (op, sr, n);
        // A cut that would remove every sample is ignored.
        if (r.isValid() && n - r.length() > 0)
            work = keepRanges (work, {0, r.start}, {r.end, n});
        break;
    }
    case SampleEditOp::trim:
    {
        const auto r = rangeOf (op, sr, n);
        if (r.isValid())
            work = copySegment (work, r.start, r.length());
        break;
    }
    case SampleEditOp::fadeIn:
        applyFade (work, rangeOrWhole (op, sr, n), true);
        break;
    case SampleEditOp::fadeOut:
        applyFade (work, rangeOrWhole (op, sr, n), false);
        break;
    case SampleEditOp::maximize:
        applyMaximize (work, rangeOrWhole (op, sr, n), op.value);
        break;
    case SampleEditOp::denoise:
        applyDenoise (work, rangeOrWhole (op, sr, n), op.value);
        break;
    case SampleEditOp::scale:
        applyScale (work, rangeOrWhole (op, sr, n), op.value);
        break;
    case SampleEditOp::resample:
        applyResample (work, op, sr);
        break;
    case SampleEditOp::timeStretch:
        applyTimeStretch (work, op, sr);
        break;
    case SampleEditOp::pitchShift:
        applyPitchShift (work, op, sr);
        break;
    case SampleEditOp::reverse:
    {
        const auto r = rangeOrWhole (op, sr, n);
        work.reverse (r.start, r.length());
        break;
    }
    case SampleEditOp::toMono:
        applyToMono (work);
        break;
    case SampleEditOp::toStereo:
        applyToStereo (work);
        break;
    default:
        break;
    }
}

// Each channel loses its own mean. The sum is a double so that small samples in a long clip aren't
// lost to rounding. n must be above zero, which the caller checks.
void removeDcOffset (Buffer& work)
{
    const int n = work.getNumSamples();
    for (int ch = 0; ch < work.getNumChannels(); ++ch)
    {
        auto* x = work.getWritePointer (ch);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += x[i];
        const auto mean = (float)(sum / n);
        juce::FloatVectorOperations::add (x, -mean, n);
    }
}

// Unlike applyMaximize, this can also lower the level. A clip gain of 2 gives a target of 0.495,
// which that gain brings back to 0.99; gains below 1 count as 1.
void normalizePeak (Buffer& work, float gain)
{
    const double target = 0.99 / std::max (1.0, (double)gain);
    const float peak = peakOf (work, {0, work.getNumSamples()});
    if (peak > 1.0e-4f)
        work.applyGain ((float)(target / peak));
}
} // namespace

bool applySampleEditOps (const juce::AudioBuffer<float>& source, double sampleRate, const SampleEditOpList& ops,
                         bool removeDc, bool normalize, bool reversePolarity, bool reverse,
                         juce::AudioBuffer<float>& output, double& outputSampleRate, double& outputLengthSeconds,
                         bool& outputHasAudio, float gain)
{
    // The negated comparison also rejects a NaN rate.
    if (source.getNumChannels() <= 0 || source.getNumSamples() <= 0 || !(sampleRate > 0.0))
    {
        outputHasAudio = false;
        if (output.getNumChannels() != 0 || output.getNumSamples() != 0)
            output.setSize (0, 0);
        outputLengthSeconds = 0.0;
        return false;
    }

    Buffer work;
    copyInSlices (work, source);

    for (const auto& op : ops)
    {
        // Edits rely on at least one sample being there; applyDenoise, for one, picks from a list
        // of block levels.
        if (work.getNumChannels() <= 0 || work.getNumSamples() <= 0)
            break;
        applyOne (work, op, sampleRate);
    }

    const int n = work.getNumSamples();
    if (work.getNumChannels() > 0 && n > 0)
    {
        // The offset goes first because removing it shifts the peak that normalising measures.
        if (removeDc)
            removeDcOffset (work);
        if (normalize)
            normalizePeak (work, gain);
        if (reversePolarity)
            work.applyGain (-1.0f);
        if (reverse)
            work.reverse (0, n);
    }

    output = std::move (work);
    outputSampleRate = sampleRate;
    outputLengthSeconds = (double)n / sampleRate;
    outputHasAudio = n > 0;
    return outputHasAudio;
}
