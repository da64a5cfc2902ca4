#pragma once

#include "Common/MidiRouterState.h"
#include "effects/framework/InternalMidiEffectProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// What the audio thread reads of a router state, with the notes it has
// routed to each destination and not yet released.
struct MidiRouterSnapshot
{
    bool consumeInput = false, sendNotes = true, sendVelocity = true, sendAftertouch = true, sendChannelPressure = true,
         sendPitchBend = true, sendModWheel = true, sendOtherCC = true, sendProgramChange = true;
    int noteRangeLow = 0, noteRangeHigh = 127;
    std::vector<MidiRouterState::Output> destinations;
    std::vector<std::array<std::uint8_t, 16 * 128>> noteTables; // routed note-ons held, per destination
    std::uint64_t dropMask = 0; // previous destinations whose held notes must be released
    bool releaseAll = false;    // release every destination of the previous snapshot
    std::vector<int> carry;     // per destination: the previous destination whose table it takes, or -1

    void build (const MidiRouterState& state);
};

struct RoutedMidiEvent
{
    std::uint8_t snapshotIndex = 0;
    std::uint16_t destinationIndex = 0;
    juce::MidiMessage message;
    int samplePosition = 0;
    bool consume = false;
};

// "midi_router": copies the track's MIDI to other tracks and MIDI outputs
// through its filter, note range and channel remaps, and can consume it.
// The engine delivers the queue right after each processMidi.
//
// Hand-over: three snapshot slots. setState (message thread) builds a slot
// that is none of the newest published (currentIndex), the one the audio
// thread used in its last block (processedIndex) and the one the delivery
// last finished with (acknowledgedIndex), then publishes currentIndex and
// after it publishedCount. The audio thread switches at a block start when
// publishedCount moved, and releases or carries over the held notes of the
// old slot. A slot is retired once neither index names it.
class MidiRouterMidiProcessor : public InternalMidiEffectProcessor
{
public:
    static constexpr int queueSize = 1024;
    static constexpr int placesForOthers = 896; // the last 128 are kept for note-offs

    MidiRouterMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void reset() override;
    void setState (const juce::var& newState) override;
    juce::var getState() const override;
    int getOutputTargets (juce::String* targetIds, int maxCount) const override;
    // Queues a note-off to each destination for every note it holds (the
    // delivery sends them); `out` is the slot's own stream and stays untouched.
    void releaseSoundingNotes (juce::MidiBuffer& out, int samplePosition) override;

    // Delivery (audio thread, right after processMidi).
    int getQueuedEventCount() const noexcept { return queued; }
    const RoutedMidiEvent& getQueuedEvent (int index) const noexcept { return queue[(size_t)index]; }
    // The destination an event names; nullptr when there is none.
    const MidiRouterState::Output* getDestination (const RoutedMidiEvent& event) const noexcept;
    void finishDelivery() noexcept;
    int getOverflowCount() const noexcept { return overflow.load(); }

private:
    void switchSnapshots();
    void route (const juce::MidiMessage& m, int position, int slotIndex);
    void enqueue (int slotIndex, int destination, const juce::MidiMessage& m, int position, bool consume) noexcept;
    void releaseDestination (int slotIndex, int destination) noexcept;
    int pickSlotToWrite() const;

    MidiRouterState state; // message thread
    std::array<MidiRouterSnapshot, 3> slots;
    std::atomic<int> currentIndex{0}, acknowledgedIndex{0}, processedIndex{0};
    int lastWritten = 0;
    std::atomic<int> publishedCount{0};
    int processedCountAudio = 0;
    std::atomic<int> processedCountShared{0};

    std::vector<RoutedMidiEvent> queue; // queueSize places, allocated at construction
    int queued = 0;
    std::atomic<int> overflow{0};
};
