/*
 * Hides a jump at a block boundary by adding the missing step to the new block and letting it
 * decay exponentially. Each non-empty block takes the same order: pending reset, capture of a step
 * where one is expected, adding the tails, then remembering the last output samples for the next
 * block.
 */
#include "engine/OutputDeclicker.h"

#include <cmath>

namespace
{
constexpr float silentStep = 0.00001f;
constexpr double tailTimeConstantSeconds = 0.0015;
} // namespace

void OutputDeclicker::setSampleRate (double sampleRate) noexcept
{
    // At 48 kHz the time constant is 72 samples, so the tail keeps exp(-1/72), about 0.986, per
    // sample. A rate of zero or less gives 0, which ends the tail after one sample.
    decay.store (sampleRate > 0.0 ? (float)std::exp (-1.0 / (sampleRate * tailTimeConstantSeconds)) : 0.0f,
                 std::memory_order_relaxed);
    requestReset();
}

void OutputDeclicker::requestReset() noexcept
{
    resetRequested.store (true, std::memory_order_release);
}

int OutputDeclicker::channelsOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    return juce::jmin (buffer.getNumChannels(), maxChannels);
}

void OutputDeclicker::process (juce::AudioBuffer<float>& buffer, bool playingNow, bool playedPreviousBlock) noexcept
{
    const int channels = channelsOf (buffer);
    const int samples = buffer.getNumSamples();
    if (channels <= 0 || samples <= 0)
        return;

    applyPendingReset();

    // Must come before addTails, because the step is measured against the block's untouched first
    // sample.
    if ((playedPreviousBlock && !playingNow) || wasSkipped)
        captureTails (buffer, channels);
    wasSkipped = false;

    addTails (buffer, channels, samples);
    rememberLastSamples (buffer, channels, samples);
}

void OutputDeclicker::processSkippedBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = channelsOf (buffer);
    const int samples = buffer.getNumSamples();
    if (channels <= 0 || samples <= 0)
        return;

    applyPendingReset();

    // Only the first skipped block of a run captures; the later ones let the same tail run on.
    if (!wasSkipped)
        captureTails (buffer, channels);
    wasSkipped = true;

    addTails (buffer, channels, samples);
    rememberLastSamples (buffer, channels, samples);
}

void OutputDeclicker::applyPendingReset() noexcept
{
    if (!resetRequested.exchange (false, std::memory_order_acq_rel))
        return;

    lastSample.fill (0.0f);
    tail.fill (0.0f);
    tailsActive = false;
    wasSkipped = false;
}

void OutputDeclicker::captureTails (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    tailsActive = false;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A last sample of 0.5 and a first of 0.1 give a tail of 0.4, so the output starts at 0.5
        // again.
        const float step = lastSample[(size_t)ch] - buffer.getSample (ch, 0);
        tail[(size_t)ch] = std::abs (step) > silentStep ? step : 0.0f;
        tailsActive = tailsActive || tail[(size_t)ch] != 0.0f;
    }
}

void OutputDeclicker::addTails (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (!tailsActive)
        return;

    const float k = decay.load (std::memory_order_relaxed);
    bool anyLeft = false;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float t = tail[(size_t)ch];
        if (t == 0.0f)
            continue;

        auto* out = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            out[i] += t;
            t *= k;
        }

        if (std::abs (t) <= silentStep)
            t = 0.0f;
        tail[(size_t)ch] = t;
        anyLeft = anyLeft || t != 0.0f;
    }

    tailsActive = anyLeft;
}

void OutputDeclicker::rememberLastSamples (const juce::AudioBuffer<float>& buffer, int numChannels,
                                           int numSamples) noexcept
{
    // Read after the tails were added, so a capture during a running tail continues from what was
    // really output.
    for (int ch = 0; ch < numChannels; ++ch)
        lastSample[(size_t)ch] = buffer.getSample (ch, numSamples - 1);
}
