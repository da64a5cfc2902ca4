#pragma once

#include "engine/render/RenderRecords.h"
#include "engine/routing/EngineGraphSnapshot.h"

// A track's MIDI-effect chain for one segment: every MIDI effect that takes
// part (mute and solo) works in place on the MIDI the instrument will hear,
// with its modulators advanced and its transport record set; hosted ones run
// through the crash guard. Runs on the thread that renders the track;
// allocation-free.
namespace Virodad
{
// Where the chain's MIDI routers leave what they send: the track's own
// outbox and the tracks it goes to. The block render delivers it after the
// stage (the outbox belongs to the rendering track alone until then).
struct MidiRouterOutbox
{
    juce::MidiBuffer* midi = nullptr;
    TrackSet* targets = nullptr;
    const EngineGraphSnapshot* graph = nullptr;
};

// Bytes a routed-MIDI buffer is reserved for; what would go beyond is dropped.
constexpr int routedMidiCapacity = 8192;

void renderMidiEffectChain (const TrackRenderJob& job, const MidiRouterOutbox& outbox = {}) noexcept;

// The track slot whose uid is `uid` in the graph's active-track table, or -1.
int findActiveTrack (const EngineGraphSnapshot& graph, const juce::String& uid) noexcept;

// Adds the source's events to the destination unless they would not fit its reserved storage.
bool addRoutedMidi (juce::MidiBuffer& destination, const juce::MidiBuffer& source) noexcept;
} // namespace Virodad
