/*
 * Changes the length of a buffer by mapping its first and last samples onto those of the result.
 * When shrinking, a copy of the input is low-passed in place first; interpolation then reads that
 * copy. Empty input or a count below one gives a silent buffer, and a single output sample is
 * handled apart.
 */
#include "effects/dsp/HighQualityResample.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
// The backward pass cancels the phase shift of the forward one and applies the magnitude response
// a second time.
void filterForwardThenBackward (float* samples, int n, double cutoff)
{
    // A sample rate of 1.0 makes the cutoff a fraction of the input rate, which must stay below
    // 0.5.
    const auto stages = juce::dsp::FilterDesign<double>::designIIRLowpassHighOrderButterworthMethod (cutoff, 1.0, 4);

    auto runOnce = [&]
    {
        for (auto* coefficients : stages)
        {
            // A new filter for each stage and pass starts from zero state, so the end of the
            // forward run does not leak into the backward one.
            juce::dsp::IIR::Filter<double> filter (coefficients);
            for (int i = 0; i < n; ++i)
                samples[i] = (float)filter.processSample ((double)samples[i]);
        }
    };

    runOnce();
    std::reverse (samples, samples + n);
    runOnce();
    std::reverse (samples, samples + n);
}
} // namespace

juce::AudioBuffer<float> resampleBufferToLength (const juce::AudioBuffer<float>& input, int count)
{
    const int channels = input.getNumChannels();
    const int n = input.getNumSamples();
    const int m = std::max (1, count);
    juce::AudioBuffer<float> out (channels, m);
    if (n <= 0 || count <= 0)
    {
        out.clear();
        return out;
    }

    // Handled here because the position formula below divides by m - 1.
    if (m == 1)
    {
        // The input's own first sample, not a filtered one.
        for (int ch = 0; ch < channels; ++ch)
            out.setSample (ch, 0, input.getSample (ch, 0));
        return out;
    }

    juce::AudioBuffer<float> source;
    source.makeCopyOf (input);
    if (m < n && n > 3)
    {
        // Shrinking 1000 samples to 500 gives 500 * 0.5 / 1000 * 0.9 = 0.225, ten percent below
        // the new Nyquist limit of 0.25.
        const double cutoff = std::clamp ((double)m * 0.5 / (double)n * 0.9, 0.0001, 0.4995);
        for (int ch = 0; ch < channels; ++ch)
            filterForwardThenBackward (source.getWritePointer (ch), n, cutoff);
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* y = source.getReadPointer (ch);
        auto* dst = out.getWritePointer (ch);
        // Indexes past either end repeat the edge sample, since the cubic needs one neighbour
        // before and two after k.
        auto at = [&] (int k) { return y[std::clamp (k, 0, n - 1)]; };
        for (int i = 0; i < m; ++i)
        {
            // With n = 5 and m = 9, i = 3 gives x = 3 * 4 / 8 = 1.5, so k = 1 and t = 0.5.
            const double x = (double)i * (double)(n - 1) / (double)(m - 1);
            const int k = std::clamp ((int)std::floor (x), 0, n - 1);
            const double t = x - k;
            const double ym1 = at (k - 1), y0 = at (k), y1 = at (k + 1), y2 = at (k + 2);
            // The cubic gives y0 at t = 0 and y1 at t = 1, so the curve passes through the source
            // samples.
            dst[i] = (float)(y0 + 0.5 * t *
                                      ((y1 - ym1) +
                                       t * (2.0 * ym1 - 5.0 * y0 + 4.0 * y1 - y2 + t * (3.0 * (y0 - y1) + y2 - ym1))));
        }
    }
    return out;
}
