#pragma once

#include "rack/RackViewModel.h"

#include "engine/HostAudioProcessor.h"
#include "store/TrackState.h"

#include <map>

namespace Virodad
{
// The rack's live readings from the engine's newest published meter
// snapshot (EngineMeterBank's four-buffer hand-off: the audio thread never
// writes the snapshot readers see) and from the MIDI-effect slots' atomic
// activity values and monitor rings, read without waiting. Message thread.
class RackRuntimeReadings : public Rack::RackRuntimeProvider
{
public:
    explicit RackRuntimeReadings (HostAudioProcessor& engine) : engine (engine) {}

    // How many slots of each chain the readings cover.
    std::function<int (int trackIndex)> effectSlotCount;
    std::function<int()> masterSlotCount;
    // The stored track of an index (null when there is none): its MIDI
    // effects are the slots the MIDI readings cover.
    std::function<const VirodadStore::TrackState* (int trackIndex)> storedTrack;

    Rack::RackRuntime trackRuntime (int trackIndex) override;
    Rack::RackRuntime masterRuntime() override;

    // The read positions in the slots' monitor rings, by "track:<id>:midi:<key>".
    const std::map<juce::String, int>& getMonitorCursors() const noexcept { return monitorCursors; }

private:
    void fillMidiSlots (Rack::RackRuntime& rt, Track& track, const VirodadStore::TrackState& stored);

    HostAudioProcessor& engine;
    std::map<juce::String, int> monitorCursors;
};
} // namespace Virodad
