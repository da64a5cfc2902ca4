#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/TrackState.h"
#include "sync/EffectChainRepository.h"

#include <vector>

namespace VirodadStore
{
struct StagedMidiEffectPluginLoad
{
    int slotIndex = -1;
    juce::String pluginPath;
    juce::String error;
    bool hasEditor = false;
    HostedInstancePtr instance;
};

// Brings each track's MIDI-effect chain in line with its state. A change of
// name, colour, bypass or solo rebuilds the chain (reusing every slot object
// that still fits); slots that leave go to the engine's deferred retirement.
// A MIDI effect that stops or starts sounding raises the note-reset request
// of its track (and of the tracks a router fed), so no note hangs.
class MidiEffectChainRepository
{
public:
    MidiEffectChainRepository (HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats);

    void syncTrackMidiEffects (Track* track, const TrackState& state, bool deferHostedPlugins);

    // Where hosted instances come from (see HostedInstanceSource); without
    // one they are created directly.
    void setInstanceSource (HostedInstanceSource* source) noexcept { instanceSource = source; }

private:
    using Chain = juce::OwnedArray<MidiEffectSlot>;
    using Retired = std::vector<std::unique_ptr<MidiEffectSlot>>;

    bool needsRebuild (const Chain& chain, const std::vector<MidiEffectSlotState>& slots, bool deferHosted) const;
    std::unique_ptr<MidiEffectSlot> makeSlot (const MidiEffectSlotState& state);
    void requestResetOfTrackWithUid (const juce::String& uid);

    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    HostedInstanceSource* instanceSource = nullptr;
    std::shared_ptr<std::atomic<bool>> graphDirty = std::make_shared<std::atomic<bool>> (false);
};
} // namespace VirodadStore
