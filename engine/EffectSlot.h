#pragma once

#include "engine/ModulatorEngine.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// One audio effect of a track chain or of the master chain. Only what the
// track commands and the modulators address is here so far; the processor,
// its buffers and the mix and pan render join it with the effect chain render.
class EffectSlot
{
public:
    int64_t serial = 0; // the slot id that track commands name
    juce::String name;
    float mix = 1.0f;           // wet amount 0..1, set by command
    float pan = 0.0f;           // wet pan -1..1, set by command
    ModulatorEngine modulators; // drives the effect's parameters
};

// A published effect chain: the slots in chain order, no null entries. The
// slots are owned elsewhere and outlive every payload that names them,
// because removed slots are retired, never deleted in place.
using EffectChainPayload = std::vector<EffectSlot*>;

// The first slot of the chain with this id, or null (also for no chain).
inline EffectSlot* findEffectSlot (const EffectChainPayload* chain, int64_t serial) noexcept
{
    if (chain == nullptr)
        return nullptr;

    for (auto* slot : *chain)
        if (slot != nullptr && slot->serial == serial)
            return slot;

    return nullptr;
}
