#pragma once

#include "editors/beats/DrumkitLibrary.h"
#include "engine/HostAudioProcessor.h"
#include "store/TrackState.h"
#include "sync/EffectChainRepository.h"
#include "sync/HostedInstanceSource.h"

namespace VirodadStore
{
// Brings a track's hosted and built-in instruments in line with its state:
// created and prepared outside the engine lock, swapped in under it, the
// previous one destroyed after it. A creation is tried only when the path or
// id differs from the one last applied, so a failing plug-in is not retried
// until its path changes. A drums track's beats engine follows the same
// rule: created, given the installed kits and prepared outside the lock,
// installed under it, and detached under it before it is destroyed.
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
    void setDrumKitLister (std::function<std::vector<DrumKitEntry>()> lister) { drumKitLister = std::move (lister); }

private:
    void syncPluginInstrument (Track& track, const TrackState& state, const SyncStatusCallback& status);
    void syncInternalInstrument (Track& track, const TrackState& state);
    void syncBeatsEngine (Track& track, const TrackState& state);
    void removeBeatsEngine (Track& track);

    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    HostedInstanceSource* instanceSource = nullptr;
    std::function<std::vector<DrumKitEntry>()> drumKitLister;
};
} // namespace VirodadStore
