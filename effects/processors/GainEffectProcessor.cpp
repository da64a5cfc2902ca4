/*
 * Applies channel swap, polarity, DC blocking and then gain to each block, in that order and in
 * place. setState packs the parsed settings into one atomic word; processBlock unpacks it once and
 * works from that copy. The gain comes from a usable modulation ramp, else from an automated
 * value, else from the stored setting. The last two share a short linear ramp held in current,
 * target, step and remaining, which carries on across blocks.
 */
#include "effects/processors/GainEffectProcessor.h"

#include <algorithm>
#include <cmath>

GainEffectProcessor::GainEffectProcessor()
{
    gainRamp = addModulatableParameter ("gainDb", &modulatedDb, -60.0f, 20.0f);
}

void GainEffectProcessor::setState (const juce::var& newState)
{
    const auto parsed = GainState::fromVar (newState);
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        lockedState = parsed;
    }
    state = parsed;
    working.store (parsed.toWord(), std::memory_order_release);
}

void GainEffectProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // The blocker's pole for a 20 Hz corner: at 44100 Hz, exp(-2 * pi * 20 / 44100) is about
    // 0.99715.
    dcCoefficient = (float)std::clamp (std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / sampleRate), 0.5,
                                       0.99999);
    // A gain change takes 5 ms, rounded down: 220 samples at 44100 Hz.
    rampSamples = (int)std::floor (0.005 * sampleRate);
    const auto s = GainState::fromWord (working.load (std::memory_order_acquire));
    // Playback starts directly on the stored gain instead of ramping to it from an old one.
    current = target = gainStateDbToLinear (s.gainDb);
    remaining = 0;
    reset();
}

void GainEffectProcessor::reset()
{
    dcIn.fill (0.0f);
    dcOut.fill (0.0f);
    previousBlockDc = GainState::fromWord (working.load (std::memory_order_acquire)).blockDc;
}

void GainEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
        return;
    const auto s = GainState::fromWord (working.load (std::memory_order_acquire));

    // The blocker's history is not updated while it is off, so switching it on starts from zero
    // rather than from old samples.
    if (s.blockDc && !previousBlockDc)
    {
        dcIn.fill (0.0f);
        dcOut.fill (0.0f);
    }
    previousBlockDc = s.blockDc;

    const bool isModulated = gainRamp != nullptr && gainRamp->usable();
    // Automation writes its value through the registered pointer and marks the
    // parameter for as long as it holds it; otherwise the stored gain applies.
    const float gainDb = modulationValues.load (0) >= 0.0f ? std::clamp (modulatedDb, -60.0f, 20.0f) : s.gainDb;
    const float plain = gainStateDbToLinear (gainDb);
    // The block may go through untouched only when no ramp is running and both the wanted and the
    // current gain are exactly 1.
    if (!s.swapChannels && !s.invertLeft && !s.invertRight && !s.blockDc && !isModulated && remaining == 0 &&
        plain == 1.0f && current == 1.0f)
        return;

    // Swapping comes before inverting, so invertLeft acts on what ends up in channel 0.
    if (s.swapChannels && channels > 1)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
            std::swap (l[i], r[i]);
    }
    if (!buffer.hasBeenCleared())
    {
        if (s.invertLeft)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (0), buffer.getReadPointer (0), n);
        if (s.invertRight && channels > 1)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (1), buffer.getReadPointer (1), n);
    }
    if (s.blockDc)
    {
        for (int c = 0; c < std::min (channels, dcChannels); ++c)
        {
            float* d = buffer.getWritePointer (c);
            float xPrev = dcIn[(size_t)c], yPrev = dcOut[(size_t)c];
            for (int i = 0; i < n; ++i)
            {
                const float x = d[i];
                // A constant input gives x - xPrev = 0, so the output shrinks by dcCoefficient
                // each sample and the offset decays away.
                const float y = x - xPrev + dcCoefficient * yPrev;
                xPrev = x;
                yPrev = y;
                d[i] = y;
            }
            dcIn[(size_t)c] = xPrev;
            dcOut[(size_t)c] = yPrev;
        }
    }

    if (isModulated)
    {
        const int k = std::min (gainRamp->pointCount, ParameterRamp::maxPoints);
        for (int seg = 0; seg < k - 1; ++seg)
        {
            // The k points span k - 1 stretches. With n = 10 and k = 4 the edges are 0, 3, 6 and
            // 10, so no sample is skipped or scaled twice. The product is 64-bit so that it can't
            // overflow.
            const int start = (int)((juce::int64)n * seg / (k - 1));
            const int end = (int)((juce::int64)n * (seg + 1) / (k - 1));
            const int length = end - start;
            if (length <= 0)
                continue;
            const float from = gainStateDbToLinear (gainRamp->points[(size_t)seg]);
            const float to = gainStateDbToLinear (gainRamp->points[(size_t)seg + 1]);
            const float perSample = (to - from) / (float)length;
            for (int c = 0; c < channels; ++c)
            {
                float* d = buffer.getWritePointer (c);
                float g = from;
                for (int i = start; i < end; ++i, g += perSample)
                    d[i] *= g;
            }
        }
        // Leaves the smoother on the ramp's last gain, so the stored or automated gain glides on
        // from there when modulation ends.
        current = target = gainStateDbToLinear (gainRamp->points[(size_t)k - 1]);
        remaining = 0;
        return;
    }

    const float difference = std::abs (plain - target);
    // Only a real change of target starts a ramp; restarting it on every block would keep it from
    // arriving. A change in mid-ramp begins at the gain reached so far and takes the full length
    // again.
    if (difference > 1.1754944e-38f && difference > 1.1920929e-7f * std::max (std::abs (plain), std::abs (target)))
    {
        target = plain;
        if (rampSamples > 0)
        {
            remaining = rampSamples;
            step = (plain - current) / (float)rampSamples;
        }
        else
            current = plain;
    }

    if (remaining == 0)
    {
        if (current != 1.0f)
            buffer.applyGain (current);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        if (remaining > 0)
        {
            --remaining;
            // The last step takes the target itself, so rounding errors summed over the steps
            // don't remain.
            current = remaining == 0 ? target : current + step;
        }
        else
            current = target;
        for (int c = 0; c < channels; ++c)
            buffer.getWritePointer (c)[i] *= current;
    }
}
