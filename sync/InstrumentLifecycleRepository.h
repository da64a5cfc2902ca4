#pragma once

#include "engine/beats/DrumkitLibrary.h"
#include "engine/HostAudioProcessor.h"
#include "store/TrackState.h"
#include "sync/EffectChainRepository.h"
#include "sync/HostedInstanceSource.h"

#include <map>

class KitBeatsEngine;

namespace VirodadStore
{
// Brings a track's hosted and built-in instruments in line with its state:
// created and prepared outside the engine lock, swapped in under it, the
// previous one destroyed after it. A creation is tried only when the path or
// id differs from the one last applied, so a failing plug-in is not retried
// until its path changes. A drums track's beats engine follows the same
// rule: created, given the installed kits and prepared outside the lock,
// installed under it, and detached under it before it is destroyed. A kit
// name that no installed kit has is tried once, not on every later sync.
class InstrumentLifecycleRepository
{
public:
    InstrumentLifecycleRepository (HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats);

    void syncTrack (Track* track, const TrackState& state, const SyncStatusCallback& status, bool skipPluginInstrument);

    // Binds the instrument's modulators again: after its stored modulators,
    // its instrument or the track's effect chain (later slots are targets) changed.
    void rebindModulators (Track* track, const TrackState& state);

    // Where hosted instances come from (see HostedInstanceSource); without
    // one they are created directly.
    void setInstanceSource (HostedInstanceSource* source) noexcept { instanceSource = source; }

    // Where a new beats engine's kit list comes from; by default the
    // installed drum kits (DrumkitLibrary::listKits).
    // Kept for tests: they give a beats engine a kit list without installed kits.
    void setDrumKitLister (std::function<std::vector<DrumKitEntry>()> lister) { drumKitLister = std::move (lister); }

private:
    void syncPluginInstrument (Track& track, const TrackState& state, const SyncStatusCallback& status);
    void syncInternalInstrument (Track& track, const TrackState& state);
    void syncBeatsEngine (Track& track, const TrackState& state);
    void removeBeatsEngine (Track& track);
    void clearInstrumentModulation (Track& track);

    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    HostedInstanceSource* instanceSource = nullptr;
    // A built-in instrument made for a track without a stored state, with the
    // state it started in: when undo takes the stored state back to none, the
    // instrument returns to that start instead of keeping the undone edit.
    // Forgotten when the instrument is replaced or removed.
    struct FreshState
    {
        juce::String id;
        juce::var state;
    };
    std::map<const InternalInstrumentProcessor*, FreshState> freshInstrumentStates;
    std::function<std::vector<DrumKitEntry>()> drumKitLister;
    // A kit name a drum engine could not load, with the kit it kept: the
    // same name is not tried again while that kit stays active (a rescan
    // that moves the list, or another name, tries again).
    struct MissingKit
    {
        juce::String name;
        const DrumKitEntry* kept = nullptr;
    };
    std::map<const KitBeatsEngine*, MissingKit> missingKits;
    void enforceKit (KitBeatsEngine& beats, const juce::String& kitName, const char* what);
};
} // namespace VirodadStore
