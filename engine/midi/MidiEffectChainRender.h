#pragma once

#include "engine/render/RenderRecords.h"
#include "engine/routing/EngineGraphSnapshot.h"

#include <array>
#include <cstdint>

class MidiEffectSlot;
struct MidiChainPayload;
class MidiRouterMidiProcessor;

// A track's MIDI-effect chain for one segment: every MIDI effect that takes
// part (mute and solo) works in place on the MIDI the instrument will hear,
// with its modulators advanced and its transport record set; hosted ones run
// through the crash guard. Runs on the thread that renders the track;
// allocation-free.
namespace Virodad
{
// One message a router sends to another track: channel messages only (at
// most 3 bytes), so the outbox is plain storage.
struct RoutedOutEvent
{
    int16_t target = -1; // track slot
    uint8_t size = 0;
    std::array<uint8_t, 3> bytes{};
    int32_t sample = 0;
};

// Where the chain's MIDI routers leave what they send to tracks: the
// rendering track's own fixed-size outbox, which the block render delivers
// after the stage (it belongs to the rendering track alone until then).
// What goes to MIDI output devices is queued on `deviceOut` by name.
struct MidiRouterOutbox
{
    RoutedOutEvent* events = nullptr;
    int capacity = 0;
    int* count = nullptr;
    TrackRenderScratch* deviceOut = nullptr;
    const EngineGraphSnapshot* graph = nullptr;
};

// Events a router outbox holds per track.
constexpr int routerOutboxCapacity = 1024;

// Bytes a routed-MIDI buffer is reserved for; what would go beyond is dropped.
constexpr int routedMidiCapacity = 8192;

void renderMidiEffectChain (const TrackRenderJob& job, const MidiRouterOutbox& outbox = {}) noexcept;

// One automation value for a built-in MIDI effect of the chain ("midi_effect:"
// targets): sets the matched parameter's live value (the value clamped to
// 0..1), after taking the slot's pending state when asked. The matched
// parameter's index, or -1.
int applyMidiEffectSlotAutomation (const MidiChainPayload& chain, const AutomationValueList::Entry& value,
                                   bool applyPending) noexcept;

// The track slot whose uid is `uid` in the graph's active-track table, or -1.
int findActiveTrack (const EngineGraphSnapshot& graph, const juce::String& uid) noexcept;
int findActiveTrack (const EngineGraphSnapshot& graph, const char* uid) noexcept;

// Adds the source's events to the destination unless they would not fit its reserved storage.
bool addRoutedMidi (juce::MidiBuffer& destination, const juce::MidiBuffer& source) noexcept;
bool addRoutedEvent (juce::MidiBuffer& destination, const RoutedOutEvent& event) noexcept;
// A message of one to three bytes at `sample` (at least 0), as addRoutedEvent adds it.
bool addRoutedMessage (juce::MidiBuffer& destination, const juce::MidiMessage& message, int sample) noexcept;

// Sends what a router queued (its processMidi or releaseSoundingNotes) to its
// destinations: tracks by uid through the graph's active tracks, devices by
// id. What goes to the sending track itself is added to `own` (the chain's
// buffer, reserved as a routed input is), also when the router consumed its
// input: the copy then stands in for it.
// The router's queue is empty afterwards.
void deliverRouterOutputs (MidiRouterMidiProcessor& router, int sourceTrack, const MidiRouterOutbox& outbox,
                           juce::MidiBuffer* own = nullptr) noexcept;

// A MIDI effect that stops taking part (bypassed, soloed away or removed)
// ends what it still holds sounding: note-offs at sample 0 into `midi`, and a
// router's note-offs to its destinations.
void releaseMidiEffectNotes (MidiEffectSlot& slot, juce::MidiBuffer& midi, int sourceTrack,
                             const MidiRouterOutbox& outbox) noexcept;
} // namespace Virodad
