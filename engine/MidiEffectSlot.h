#pragma once

#include "effects/processors/MidiRouterMidiProcessor.h"
#include "engine/ModulatorEngine.h"
#include "engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// One MIDI effect of a track's MIDI-effect chain: a hosted plug-in or a
// built-in processor with its modulators. Created and configured by the sync
// on the message thread; run by the MIDI-effect chain render on the thread
// that renders its track; removed only through Track::retireMidiEffectSlot.
class MidiEffectSlot
{
public:
    MidiEffectSlot() = default;
    ~MidiEffectSlot();

    MidiEffectSlot (const MidiEffectSlot&) = delete;
    MidiEffectSlot& operator= (const MidiEffectSlot&) = delete;

    // Whether the slot has something to run: its processor (built-in) or an
    // uncrashed hosted plug-in.
    bool hasProcessor() const noexcept;

    // Whether the slot runs in a chain where `anySoloed` says some slot is soloed.
    bool takesPart (bool anySoloed) const noexcept { return !muted && (!anySoloed || soloed) && hasProcessor(); }

    juce::String uid;
    juce::String name;
    juce::String slotText;
    int32_t colour = 0;
    bool muted = false;
    bool soloed = false;
    juce::AudioPluginInstance* hostedPlugin = nullptr; // owned; freed through destroyPluginInstance
    juce::PluginDescription description;
    bool isBuiltIn = false;
    bool stateFlag = false;
    bool crashed = false; // only ever goes from false to true
    juce::String builtInTypeId;
    bool active = false;
    juce::AudioBuffer<float> scratch; // the buffer a hosted MIDI plug-in is called with
    juce::MidiBuffer midiScratch;
    std::unique_ptr<InternalMidiEffectProcessor> builtInProcessor;
    ModulatorEngine modulators; // drives the MIDI effect's parameters
    std::unique_ptr<VstModulationBridge> bridge;
    juce::var modulatorState;

    // Kept by the sync (message thread only).
    bool loadFailed = false; // not retried until the path changes
    juce::String loadError;
    bool hasEditor = false;
    bool modulatorsPanelOpen = false;

    // Raised by the sync when the slot starts or stops sounding; the MIDI
    // render clears it when it has reset the slot (a plain flag: nothing to retire).
    std::atomic<bool> resetRequested{false};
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
