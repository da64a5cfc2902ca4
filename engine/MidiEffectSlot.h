#pragma once

#include "effects/processors/MidiRouterMidiProcessor.h"
#include "engine/ModulatorEngine.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// One MIDI effect of a track's MIDI-effect chain. Only what the chain payload
// and the modulators address is here so far; the per-block processing joins
// it with the MIDI-effect chain render.
class MidiEffectSlot
{
public:
    juce::String name;
    bool muted = false;
    bool soloed = false;
    std::unique_ptr<InternalMidiEffectProcessor> builtInProcessor;
    ModulatorEngine modulators; // drives the MIDI effect's parameters
};

// A published MIDI-effect chain: the slots in chain order, no null entries,
// with the values the render reads copied out. The slots are owned by the
// track and outlive every payload that names them (removed slots are retired).
struct MidiChainPayload
{
    struct Entry
    {
        MidiEffectSlot* slot = nullptr;
        juce::String name;
        bool muted = false;
        bool soloed = false;
        MidiRouterMidiProcessor* router = nullptr; // the slot's processor when it is a router
    };

    std::vector<Entry> entries;
};
