/*
 * Adds saturated high frequencies to the dry signal, by one of two paths fixed at construction.
 * prepare allocates and ends in reset; setAmount only moves a target, which both paths approach
 * sample by sample. The oversampled path works in chunks through scratch buffers and delays the
 * dry signal to match, while the direct path works in place.
 */
#include "effects/dsp/ExciterKernel.h"

#include "effects/dsp/PadeTanh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Replaces NaN and infinities with 0, so one bad sample cannot lodge in the recursive filters.
float sanitised (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

// Any value other than direct selects the oversampled mode.
ExciterKernel::ExciterKernel (int m) : mode (m == direct ? direct : oversampled) {}
ExciterKernel::~ExciterKernel() = default;

void ExciterKernel::setAmount (float amount) noexcept
{
    target = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
}

void ExciterKernel::prepare (double sr, int maxBlock, int numChannels)
{
    sampleRate = std::isfinite (sr) && sr > 1.0 ? sr : 44100.0;
    channels = std::max (numChannels, 1);
    largestBlock = std::max (maxBlock, 1);
    latency = 0;

    if (mode == oversampled)
    {
        // The factor 2 is an exponent, giving 2^2 = 4 times the rate. The last argument asks for a
        // whole-sample latency, which the dry ring can match exactly.
        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t)channels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        oversampler->initProcessing ((size_t)largestBlock);
        latency = (int)std::lround (oversampler->getLatencyInSamples());
        harmonics.setSize (channels, largestBlock);
        delayedDry.setSize (channels, largestBlock);
        // One slot more than the latency, so the slot after the write position holds the sample
        // from latency samples ago. With latency 3, writing slot 0 and reading slot 1 gives a
        // delay of 3; with latency 0 the single slot returns the sample just written.
        dryRing.setSize (channels, latency + 1);
        amounts.assign ((size_t)largestBlock, 0.0f);
        dcIn.assign ((size_t)channels, 0.0f);
        dcOut.assign ((size_t)channels, 0.0f);
    }

    highPassA.clear();
    highPassB.clear();
    highPassA.reserve ((size_t)channels);
    highPassB.reserve ((size_t)channels);
    for (int c = 0; c < channels; ++c)
    {
        highPassA.emplace_back();
        if (mode == direct)
            highPassB.emplace_back();
    }
    updateFilters();
    // A 20 ms time constant. Fading from 1 to the 0.0001 cut-off takes about 9.2 of them, some 184
    // ms.
    smoothing = (float)std::exp (-1.0 / (std::max (0.02, 0.001) * sampleRate));
    // setSize does not promise cleared memory, so the flag makes reset zero the ring.
    ringDirty = true;
    reset();
}

void ExciterKernel::updateFilters()
{
    double rate = mode == oversampled ? sampleRate * 4.0 : sampleRate;
    if (rate <= 1.0)
        rate = 44100.0;
    filterSampleRate = (float)rate;
    // Keeps the corner below half the base rate: at 6 kHz it becomes 2700 Hz.
    corner = (float)std::min (3000.0, 0.45 * sampleRate);
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, corner, 0.707f);
    for (auto& f : highPassA)
        f.coefficients = coefficients;
    for (auto& f : highPassB)
        f.coefficients = coefficients;
    dcCoefficient = (float)std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / rate);
}

void ExciterKernel::reset() noexcept
{
    for (auto& f : highPassA)
        f.reset();
    for (auto& f : highPassB)
        f.reset();
    if (oversampler != nullptr)
        oversampler->reset();
    // The ring is cleared only if something was written since the last clear, which keeps repeated
    // resets cheap.
    if (ringDirty)
    {
        dryRing.clear();
        ringDirty = false;
    }
    ringIndex = 0;
    std::fill (dcIn.begin(), dcIn.end(), 0.0f);
    std::fill (dcOut.begin(), dcOut.end(), 0.0f);
    // Starts at the target, so the first block after a reset has no fade.
    smoothed = target;
}

void ExciterKernel::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (mode == oversampled)
        processOversampled (buffer);
    else
        processDirect (buffer);
}

void ExciterKernel::processOversampled (juce::AudioBuffer<float>& buffer) noexcept
{
    if (oversampler == nullptr)
        return;
    const int n = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();
    const int shared = std::min (channels, bufferChannels);
    const int ringLength = latency + 1;
    ringDirty = true;

    // The scratch buffers hold largestBlock samples, so longer buffers are split; ring, filters
    // and smoothing carry over between chunks.
    for (int start = 0; start < n; start += largestBlock)
    {
        const int len = std::min (largestBlock, n - start);
        for (int i = 0; i < len; ++i)
        {
            smoothed = (1.0f - smoothing) * target + smoothing * smoothed;
            amounts[(size_t)i] = smoothed;
            const int next = ringIndex + 1 < ringLength ? ringIndex + 1 : 0;
            // Runs over all prepared channels, feeding silence for those the buffer lacks, because
            // the oversampler expects its full channel count.
            for (int c = 0; c < channels; ++c)
            {
                const float x = c < bufferChannels ? sanitised (buffer.getSample (c, start + i)) : 0.0f;
                // Only the saturator's input is limited here; the dry path keeps its level.
                harmonics.setSample (c, i, std::clamp (x, -8.0f, 8.0f));
                dryRing.setSample (c, ringIndex, x);
                delayedDry.setSample (c, i, dryRing.getSample (c, next));
            }
            ringIndex = next;
        }

        juce::dsp::AudioBlock<float> block (harmonics.getArrayOfWritePointers(), (size_t)channels, (size_t)len);
        // up refers to the oversampler's own memory. The loop rewrites it in place, and
        // processSamplesDown then puts the result back into harmonics.
        auto up = oversampler->processSamplesUp (block);
        for (int c = 0; c < channels; ++c)
        {
            auto* u = up.getChannelPointer ((size_t)c);
            auto& hp = highPassA[(size_t)c];
            float& h1 = dcIn[(size_t)c];
            float& y1 = dcOut[(size_t)c];
            for (int j = 0; j < len * 4; ++j)
            {
                // Drive rises from 4 to 10 with the amount. j / 4 gives the four upsampled values
                // of one input sample the same amount.
                const float v = hp.processSample (u[j]) * 4.0f * (1.0f + 1.5f * amounts[(size_t)(j / 4)]);
                // The slopes at zero cancel, 1 - 0.5 * 2, so quiet input adds almost nothing: with
                // an exact tanh, v = 0.1 gives about 0.001.
                const float h =
                    tanhPade (std::clamp (v, -6.0f, 6.0f)) - 0.5f * tanhPade (std::clamp (2.0f * v, -6.0f, 6.0f));
                // One-pole DC blocker; lopsided waveforms leave an offset after saturation.
                const float y = h - h1 + dcCoefficient * y1;
                h1 = h;
                y1 = y;
                u[j] = y;
            }
        }
        oversampler->processSamplesDown (block);

        for (int c = 0; c < shared; ++c)
        {
            auto* out = buffer.getWritePointer (c, start);
            const auto* harm = harmonics.getReadPointer (c);
            const auto* d = delayedDry.getReadPointer (c);
            for (int i = 0; i < len; ++i)
            {
                const float a = amounts[(size_t)i];
                // Returns the delayed dry signal unchanged, still with the reported latency. The
                // harmonics were computed anyway, so the filters are settled when the amount
                // rises.
                if (a < 0.0001f)
                    out[i] = d[i];
                else
                    out[i] = sanitised (std::clamp (a * 0.5f * harm[i] + d[i], -8.0f, 8.0f));
            }
        }
    }
}

void ExciterKernel::processDirect (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int shared = std::min (channels, buffer.getNumChannels());
    if (n == 0 || shared == 0 || highPassA.empty() || highPassB.empty() || filterSampleRate <= 1.0f)
        return;

    for (int i = 0; i < n; ++i)
    {
        // Advances once per sample, outside the channel loop, so all channels share one amount.
        smoothed = (1.0f - smoothing) * target + smoothing * smoothed;
        for (int c = 0; c < shared; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            const float d = std::clamp (sanitised (data[i]), -8.0f, 8.0f);
            data[i] = d;
            // While off, the first filter still follows the input and the second decays on
            // silence, so neither resumes from old states. The dry sample stays limited to 8
            // either way.
            if (smoothed < 0.0001f)
            {
                highPassA[(size_t)c].processSample (d);
                highPassB[(size_t)c].processSample (0.0f);
                continue;
            }
            const float v = highPassA[(size_t)c].processSample (d) * 4.0f * (1.0f + 1.5f * smoothed);
            // The second high-pass removes offset and low products of the saturation. Unlike the
            // oversampled curve, plain tanh keeps a linear part, so some of the original highs are
            // added too.
            const float w = highPassB[(size_t)c].processSample (tanhPade (std::clamp (v, -6.0f, 6.0f)));
            data[i] = sanitised (std::clamp (w * 0.5f * smoothed + d, -8.0f, 8.0f));
        }
    }
}
