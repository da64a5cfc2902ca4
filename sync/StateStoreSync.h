#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/ContentRepository.h"
#include "sync/EffectChainRepository.h"
#include "sync/InstrumentLifecycleRepository.h"
#include "sync/MidiEffectChainRepository.h"
#include "sync/TrackStatePlanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace VirodadStore
{
// The one place where an application state meets the engine. Each sync
// makes the engine match one state, doing the least work for what changed:
// the per-track values travel as track commands every time (cheap: a
// repeated value overwrites its waiting slot), the structure (order,
// routing, chains) is compared first and touched only when it differs.
//
// Threads: the message thread, or the project load thread while it holds the
// engine lock (the lock is re-entrant, so the lock steps here nest).
//
// Hosted plug-ins are never created under the engine lock. A sync without
// the lock creates them as it needs them (on the message thread, see
// createHostedPluginInstance) and swaps them in under the lock. A caller that
// holds the engine lock while it applies a state (a project load) first calls
// prepareHostedPlugins on the message thread with no lock held, then syncs
// inside a LockedApplyScope: the sync then only swaps the prepared instances
// in and creates none; a plug-in that was not prepared fails with a message
// instead of blocking. discardUnusedPreparedPlugins, on the message thread
// again, releases what the sync did not take.
class StateStoreSync
{
public:
    // While it lives, the sync takes only prepared instances and creates none.
    class LockedApplyScope
    {
    public:
        explicit LockedApplyScope (StateStoreSync& sync);
        ~LockedApplyScope();
        LockedApplyScope (const LockedApplyScope&) = delete;
        LockedApplyScope& operator= (const LockedApplyScope&) = delete;

    private:
        StateStoreSync& sync;
        bool wasBlocked;
    };

    explicit StateStoreSync (HostAudioProcessor& engine);
    ~StateStoreSync();

    StateStoreSync (const StateStoreSync&) = delete;
    StateStoreSync& operator= (const StateStoreSync&) = delete;

    void syncToEngine (const AppState& state, SyncStatusCallback status = {}, bool deferHostedPlugins = false,
                       bool keepStaleTracks = false);

    // Message thread, no engine lock held: creates every hosted plug-in the
    // sync of `state` would create now, for the next sync to take.
    void prepareHostedPlugins (const AppState& state, const SyncStatusCallback& status = {});
    void discardUnusedPreparedPlugins() { instances.discardUnused(); }
    // Kept for tests: they check the prepared plug-ins.
    HostedInstanceSource& hostedInstances() noexcept { return instances; }

    // The state the engine holds now (see EngineStateCapture).
    void captureEngineState (AppState& state);
    // What the capture makes of one engine track and of one engine clip.
    static TrackState trackStateFromEngine (Track& track, int slotIndex);
    static ContentState contentStateFromEngine (const TrackContent& clip, int slotIndex);

    // Puts the engine's tracks into the state's order, matching them by uid.
    void reorderEngineTracks (const AppState& state);

    // Engine clips, through the content repository (message thread).
    TrackContent* findEngineContent (juce::int64 contentId) const { return contents.findEngineContent (contentId); }
    ContentRepository::IndexEntry findEngineContentWithTrack (juce::int64 contentId) const
    {
        return contents.findEngineContentWithTrack (contentId);
    }
    std::unordered_map<juce::int64, ContentRepository::IndexEntry> contentIndex() const
    {
        return contents.contentIndex();
    }
    TrackContent* createEngineContent (const ContentState& content) { return contents.createEngineContent (content); }

    juce::AudioPluginFormatManager& formatManager() noexcept { return formats; }
    ContentRepository& contentRepository() noexcept { return contents; }
    EffectChainRepository& effectChains() noexcept { return effects; }
    MidiEffectChainRepository& midiEffectChains() noexcept { return midiEffects; }
    // Kept for tests: they check the instrument repository's state.
    InstrumentLifecycleRepository& instrumentLifecycle() noexcept { return instruments; }

    // How many engine-graph publications syncs have asked for, for tests.
    int graphPublications() const noexcept { return graphPublishCount; }

private:
    static bool routingDiffers (const Track& track, const TrackState& state);
    static bool holdsAnything (const Track& track);
    bool emptyStaleTracks (const AppState& state);
    bool unbindUnusedSlots (const std::array<bool, HostAudioProcessor::maxTracks>& bound);
    void syncMasterAutomation (const ProjectState& project);
    void syncMetronome (const ProjectState& project);

    juce::AudioPluginFormatManager formats;
    HostedInstanceSource instances{formats};
    bool pendingGraphRebuild = false;
    HostAudioProcessor& engine;
    ContentRepository contents;
    EffectChainRepository effects;
    MidiEffectChainRepository midiEffects;
    InstrumentLifecycleRepository instruments;
    int graphPublishCount = 0;
    // The armed flag last sent to each slot (-1: none yet). The engine's own
    // flag follows only when the audio thread takes the command, which it
    // never does while no device runs.
    std::array<std::int8_t, HostAudioProcessor::maxTracks> armedSent = [] {
        std::array<std::int8_t, HostAudioProcessor::maxTracks> none{};
        none.fill (-1);
        return none;
    }();
};
} // namespace VirodadStore
