#pragma once

#include "effects/processors/MidiMonitorEvent.h"
#include "effects/processors/MidiRouterMidiProcessor.h"
#include "realtime/ModulatorEngine.h"
#include "engine/VstModulationBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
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

    juce::String uid = juce::Uuid().toString();
    juce::String name = "MIDI Effect";
    juce::String slotText;
    int32_t colour = (int32_t)0xFF55CC88; // an opaque green
    bool muted = false;
    bool soloed = false;
    juce::AudioPluginInstance* hostedPlugin = nullptr; // owned; freed through destroyPluginInstance
    juce::PluginDescription description;
    bool isBuiltIn = true;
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

    //==============================================================================
    // Runtime. A replacement slot: the identity and settings of `other`,
    // without its instance, processor, bridge or crash (message thread).
    static std::unique_ptr<MidiEffectSlot> copyForReplacement (const MidiEffectSlot& other);

    // Message thread, under the engine lock. A crashed plug-in is never
    // prepared again. The hosted buffers are sized for 4 x the block size,
    // so processing a block no larger than that allocates nothing.
    void prepare (double sampleRate, int blockSize);
    static void prepareHostedInstance (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
    void prepareHostedBuffers (int blockSize);
    // A bridge already serving the plug-in with the same parameters is kept:
    // binding moves the values the bound modulators point into.
    void attachModulationBridge();

    // Message thread, under the engine lock, when the device stops: the
    // plug-in (unless crashed) gives up what it prepared; the processor and
    // the activity go back to rest. The next prepare makes it ready again.
    void release();

    // Audio thread. A plug-in that produces no MIDI processes a copy, so the
    // chain's MIDI passes unchanged; one that does replaces it. A crash sets
    // `crashed` and leaves all-notes-off where the block ends.
    void processHosted (juce::MidiBuffer& midi, int numSamples) noexcept;

    // Audio thread: the processor, the plug-in (unless crashed) and every
    // activity value back to rest.
    void reset() noexcept;

    // Activity monitor. Hand-off: every value is its own atomic and the event
    // log a ring of 128 entries whose sequence number works as a per-entry
    // seqlock; the audio thread is the only writer (clearActivity aside,
    // which the repository calls while it changes the chain), any thread
    // reads without a lock. Fixed arrays: nothing is allocated or retired.
    void clearActivity() noexcept;
    void decayActivity (float factor) noexcept;
    // One message from its raw bytes, so the render need not build a message
    // (a long SysEx message would allocate).
    void recordMidiMessage (const uint8_t* data, int size) noexcept;
    void recordMidiMessage (const juce::MidiMessage& message) noexcept
    {
        recordMidiMessage (message.getRawData(), message.getRawDataSize());
    }
    // The events written since `cursor` (at most the 128 newest); moves it on.
    std::vector<MidiMonitorEvent> readMonitorEvents (int& cursor) const;

    static constexpr int eventLogSize = 128;

    std::array<std::atomic<float>, 128> noteLevel{};
    std::array<std::atomic<float>, 128> noteVelocity{};
    std::array<std::atomic<float>, 128> notePressure{};
    std::array<std::atomic<int32_t>, 128> noteChannel{};
    std::array<std::atomic<int32_t>, 128> heldCount{};
    std::array<std::atomic<float>, 16> pitchBend{};
    std::array<std::atomic<float>, 16> modWheel{};
    std::array<std::atomic<float>, 16> portamentoTime{};
    std::array<std::atomic<int32_t>, 16> portamentoSwitch{};

    struct LoggedEvent
    {
        std::atomic<int32_t> sequence{-1};
        std::atomic<uint64_t> packed{0};
    };
    std::array<LoggedEvent, eventLogSize> eventLog;
    std::atomic<int32_t> eventWriteCount{0};

private:
    void writeEvent (uint8_t type, int channel, int data1, int data2, int value, int size) noexcept;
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
