/*
 * Copies one track's signal from its render scratch buffer into a caller-owned buffer, at the
 * place the block's transport time gives. freezeTargetFor yields a target only for the chosen
 * track and only when it has a buffer, so captureFreeze uses the buffer without a null check.
 */
#include "engine/HostAudioProcessor.h"

#include <algorithm>
#include <cmath>

const Virodad::FreezeTarget* HostAudioProcessor::freezeTargetFor (int trackIndex) const noexcept
{
    const auto* target = freezeTarget.load (std::memory_order_acquire);
    return target != nullptr && target->buffer != nullptr && target->trackIndex == trackIndex ? target : nullptr;
}

void HostAudioProcessor::captureFreeze (const TrackRenderJob& job, const Virodad::FreezeTarget& target) noexcept
{
    const auto& t = *job.transport;
    auto& into = *target.buffer;
    const auto& buffer = job.scratch->trackBuffer;
    // Rounded, since seconds times the rate can land just under a whole sample and truncating
    // would shift the block by one.
    const int64_t start = std::llround (t.sampleRate * t.startSeconds);
    if (start < 0 || start >= into.getNumSamples())
        return;

    // A 512-sample block that starts at 900 in a target of 1000 copies 100 samples.
    const int count =
        (int)std::min<int64_t> ({(int64_t)into.getNumSamples() - start, buffer.getNumSamples(), (int64_t)t.numSamples});
    const int channels = std::min (into.getNumChannels(), buffer.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        if (buffer.hasBeenCleared())
            juce::FloatVectorOperations::clear (into.getWritePointer (ch, (int)start), count);
        else
            juce::FloatVectorOperations::copy (into.getWritePointer (ch, (int)start), buffer.getReadPointer (ch),
                                               count);
    }
}
