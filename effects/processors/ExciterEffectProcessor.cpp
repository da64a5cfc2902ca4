/*
 * Feeds audio through the exciter kernel in place, with an amount that is either fixed for the
 * block or follows a modulation ramp. In the ramped case the block is cut into one slice per ramp
 * segment, and each slice runs at a constant amount.
 */
#include "effects/processors/ExciterEffectProcessor.h"

#include <algorithm>

ExciterEffectProcessor::ExciterEffectProcessor()
{
    amountRamp = addModulatableParameter ("amount", &amount, 0.0f, 1.0f);
}

void ExciterEffectProcessor::setState (const juce::var& state)
{
    const auto s = ExciterState::fromVar (state);
    pendingAmount.store (s.amount);
    pendingEnabled.store (s.enabled);
    pendingStateDirty.store (true, std::memory_order_release);
}

juce::var ExciterEffectProcessor::getState() const
{
    ExciterState s;
    s.amount = pendingAmount.load();
    s.enabled = pendingEnabled.load();
    return s.toVar();
}

void ExciterEffectProcessor::applyPendingState()
{
    // The flag is cleared before the value is read, so a setState arriving in between raises it
    // again and is picked up next time.
    if (pendingStateDirty.exchange (false, std::memory_order_acquire))
        amount = pendingAmount.load();
}

void ExciterEffectProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    applyPendingState();
    kernel.setAmount (0.75f * amount);
    kernel.prepare (sampleRate, std::max (1, maximumBlockSize), 2);
}

void ExciterEffectProcessor::reset()
{
    kernel.setAmount (0.75f * amount);
    kernel.reset();
}

void ExciterEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    const int n = buffer.getNumSamples();
    if (amountRamp == nullptr || !amountRamp->usable())
    {
        kernel.setAmount (0.75f * amount);
        kernel.process (buffer);
        return;
    }
    const int points = std::min (amountRamp->pointCount, ParameterRamp::maxPoints);
    const int parts = std::max (points - 1, 1);
    for (int i = 0; i < parts; ++i)
    {
        const int k = std::min (i, points - 2);
        // Each slice uses the mean of its two end points: 0.2 and 0.4 give 0.75 * 0.3 = 0.225.
        kernel.setAmount (0.75f * (amountRamp->points[(size_t)k] + amountRamp->points[(size_t)k + 1]) * 0.5f);
        // Slices meet without gaps: 100 samples in 3 parts split at 33 and 66. The 64-bit product
        // can't overflow.
        const int start = (int)((juce::int64)n * i / parts);
        const int end = (int)((juce::int64)n * (i + 1) / parts);
        // With more segments than samples, some slices are empty.
        if (end <= start)
            continue;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, end - start);
        kernel.process (view);
    }
}
