#pragma once

#include "engine/render/RenderRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Something the block render adds into the aligned bus once per block, after
// the tracks: the metronome's clicks. The aligned bus is delayed like the
// music, so what is added lines up with the tracks at the device.
//
// Called on the audio thread (or the export thread) under the engine lock;
// must not allocate, block or free.
namespace Virodad
{
class AlignedBusSource
{
public:
    virtual ~AlignedBusSource() = default;

    // `block` covers the whole block; `wrapped` when the loop wrapped inside it.
    virtual void addInto (juce::AudioBuffer<float>& alignedBus, const BlockTransport& block, bool wrapped) noexcept = 0;
};
} // namespace Virodad
