/*
 * Changes the length of audio in three ways: reading at evenly spaced fractional positions, laying
 * windowed grains at a new spacing, and swapping a stretch for an insert of another length. The
 * functions share no state. Each sizes its output to at least one sample, clears it and then fills
 * it, so whatever no step writes stays silent.
 */
#include "effects/dsp/SampleBufferPrimitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

juce::AudioBuffer<float> resampleLinear (const juce::AudioBuffer<float>& input, int count)
{
    const int channels = input.getNumChannels();
    const int len = input.getNumSamples();
    const int outLen = std::max (count, 1);
    juce::AudioBuffer<float> out (channels, outLen);
    out.clear();
    if (len <= 0)
        return out;

    // The step below divides by outLen - 1, so a single output sample is answered here.
    if (outLen == 1)
    {
        for (int ch = 0; ch < channels; ++ch)
            out.setSample (ch, 0, input.getSample (ch, 0));
        return out;
    }

    // End points map to end points: 5 samples to 9 gives a step of 0.5, so output 3 reads position
    // 1.5, halfway between inputs 1 and 2.
    const double step = (double)(len - 1) / (double)(outLen - 1);
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* in = input.getReadPointer (ch);
        auto* dst = out.getWritePointer (ch);
        for (int j = 0; j < outLen; ++j)
        {
            const double p = j * step;
            const int i = std::clamp ((int)p, 0, len - 1);
            const float a = in[i];
            const float b = in[std::min (i + 1, len - 1)];
            dst[j] = a + (b - a) * (float)(p - i);
        }
    }
    return out;
}

juce::AudioBuffer<float> stretchOverlapAdd (const juce::AudioBuffer<float>& input, int count)
{
    const int channels = input.getNumChannels();
    const int c = input.getNumSamples();
    juce::AudioBuffer<float> out (channels, std::max (count, 1));
    out.clear();
    if (c <= 0 || count <= 0)
        return out;

    const int w = std::clamp (c / 4, 128, 1024);
    const int ha = std::max (w / 4, 1);
    // Grains are read every ha samples and laid down every hs. 48000 samples to 72000 gives w
    // 1024, ha 256 and hs 384; each grain keeps its own speed, so the pitch stays.
    const int hs = std::max (1, (int)std::round ((double)count / (double)c * ha));
    const int g = count + w + 2;

    juce::AudioBuffer<float> acc (channels, g);
    acc.clear();
    std::vector<float> weight ((size_t)g, 0.0f);
    std::vector<float> window ((size_t)w);
    const double denom = (double)std::max (w - 1, 1);
    for (int k = 0; k < w; ++k)
        window[(size_t)k] = (float)(0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / denom));

    int u = 0;
    double p = 0.0;
    while (u < g)
    {
        if ((long long)p >= c)
            break;
        const int s = std::clamp ((int)std::round (p), 0, c - 1);
        const int m = std::min ({g - u, c - s, w});
        if (m < 1)
            break;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* in = input.getReadPointer (ch, s);
            auto* dst = acc.getWritePointer (ch, u);
            for (int k = 0; k < m; ++k)
                dst[k] += in[k] * window[(size_t)k];
        }
        for (int k = 0; k < m; ++k)
            weight[(size_t)(u + k)] += window[(size_t)k];

        u += hs;
        p += ha;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* src = acc.getReadPointer (ch);
        auto* dst = out.getWritePointer (ch);
        // Dividing by the summed window weights evens out the overlap. The window starts at 0, so
        // output 0 has no weight and takes the raw sum, not a division by zero.
        for (int i = 0; i < count; ++i)
            dst[i] = weight[(size_t)i] > 1.0e-6f ? src[i] / weight[(size_t)i] : src[i];
    }
    return out;
}

juce::AudioBuffer<float> spliceSamples (const juce::AudioBuffer<float>& input, int prefixLength, int removedLength,
                                        const juce::AudioBuffer<float>& insert)
{
    const int channels = input.getNumChannels();
    const int n = input.getNumSamples();
    const int a = std::clamp (prefixLength, 0, n);
    // Clamping the prefix first keeps prefix plus removed within n. With n 10, prefix 3, removed 4
    // and an insert of 2, the output has 8 samples: input 0 to 2, the insert, then input 7 to 9.
    const int b = std::clamp (removedLength, 0, n - a);
    const int insLen = insert.getNumSamples();
    const int outLen = std::max (1, n + insLen - b);

    juce::AudioBuffer<float> out (channels, outLen);
    out.clear();
    const int tail = std::min (n - a - b, outLen - a - insLen);
    for (int ch = 0; ch < channels; ++ch)
    {
        // copyFrom gives zeros for a buffer marked as cleared.
        if (a > 0)
            out.copyFrom (ch, 0, input, ch, 0, a);
        // An insert with fewer channels leaves the gap silent in the others.
        if (insLen > 0 && ch < insert.getNumChannels())
            out.copyFrom (ch, a, insert, ch, 0, insLen);
        if (tail > 0)
            out.copyFrom (ch, a + insLen, input, ch, a + b, tail);
    }
    return out;
}
