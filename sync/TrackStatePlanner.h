#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/TrackState.h"

#include <functional>
#include <memory>

namespace VirodadStore
{
// Where one track command goes: the engine's ring (message thread) or
// straight into one track (whoever holds the engine lock).
using TrackCommandSink = std::function<void (const Virodad::TrackCommand&)>;

// Frozen audio read from a freeze file; no buffer when the file could not be read.
struct FrozenAudioFile
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer;
    double sampleRate = 0.0;
};

FrozenAudioFile loadFrozenAudioFile (const juce::String& path);

AutomationLane toEngineAutomationLane (const AutomationLaneState& lane);
bool automationLanesEqual (const std::vector<AutomationLane>& engine, const std::vector<AutomationLaneState>& state);

// Brings one engine track in line with its track state: the 14 value
// commands every time, and the structural fields (uid, kind, routing, delay,
// lanes, frozen audio) only when they differ.
class TrackStatePlanner
{
public:
    static TrackCommandSink enqueueingSink (HostAudioProcessor& engine);
    // Takes no lock: the caller holds the engine lock.
    static TrackCommandSink directApplySink (Track& track);

    // Null track does nothing. While `exportBusy`, only the commands and the
    // lanes travel; the structural writes wait for a later sync.
    static void planTrack (const TrackState& state, Track* track, juce::CriticalSection& engineLock,
                           const TrackCommandSink& sink, bool exportBusy);

    static void emitTrackCommands (const TrackState& state, uint64_t engineTrackId, const TrackCommandSink& sink);

    // The engine track's route id for a state track: its track id; 0 (no one
    // can name it) for an id no route may hold.
    static uint64_t routeIdOf (const TrackState& state) noexcept;

    // Engine kind of a state track type: 0 instrument, 2 drums, 3 bus, else audio (1).
    static int32_t engineKindOf (TrackState::Type type) noexcept;
};
} // namespace VirodadStore
