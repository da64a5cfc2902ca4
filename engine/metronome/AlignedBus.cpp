/*
 * Adds the metronome click to the render state's aligned stereo bus for one block, and marks that
 * bus as used once either channel is no longer silent.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/render/RenderState.h"

void HostAudioProcessor::renderMetronomeIntoAlignedBus (const BlockTransport& t, const Virodad::BlockSegmentPlan& plan,
                                                        int64_t endPosition) noexcept
{
    const int n = t.numSamples;
    auto& aligned = render->alignedBus;
    if (n <= 0 || aligned.getNumChannels() < 2 || aligned.getNumSamples() < n)
        return;

    // After a jump back to the loop start the click counting starts again.
    for (int k = 0; k < plan.count; ++k)
        if (plan.segments[(size_t)k].wrapped && !plan.stopReached)
            lastClickPosition = -1000000;

    // Refers to the first n frames of the aligned bus without copying, so renderMetronome, which
    // runs over the whole buffer it gets, stops at the block's end.
    juce::AudioBuffer<float> bus (aligned.getArrayOfWritePointers(), 2, n);
    renderMetronome (t, bus, timeSigNumerator.load (std::memory_order_relaxed), endPosition);
    if (!render->alignedBusUsed && (bus.getMagnitude (0, 0, n) > 0.0f || bus.getMagnitude (1, 0, n) > 0.0f))
        render->alignedBusUsed = true;
}
