#pragma once

#include "rack/RackViewModel.h"

#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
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
    // The master chain's stored slots (null when there are none).
    std::function<const std::vector<VirodadStore::EffectSlotState>*()> storedMasterEffects;
    // The shell's open editor windows: a slot whose window is open says so.
    const PluginEditorWindows* editorWindows = nullptr;

    Rack::RackRuntime trackRuntime (int trackIndex) override;
    Rack::RackRuntime masterRuntime() override;

    // The read positions in the slots' monitor rings, by "track:<id>:midi:<key>".
    const std::map<juce::String, int>& getMonitorCursors() const noexcept { return monitorCursors; }

private:
    void fillMidiSlots (Rack::RackRuntime& rt, Track& track, const VirodadStore::TrackState& stored, int trackIndex);
    void fillInstrument (Rack::RackRuntime& rt, const Track& track, const VirodadStore::TrackState& stored,
                         int trackIndex) const;
    void fillEffectSlots (Rack::RackRuntime& rt, juce::OwnedArray<EffectSlot>& chain, juce::SpinLock& lock,
                          const std::vector<VirodadStore::EffectSlotState>* stored, int trackIndex) const;
    bool effectWindowOpen (int trackIndex, const juce::String& uid) const;

    HostAudioProcessor& engine;
    std::map<juce::String, int> monitorCursors;
};
} // namespace Virodad
