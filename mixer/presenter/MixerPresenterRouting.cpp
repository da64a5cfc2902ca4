/*
 * Answers the routing graph panel's questions from the store, the shell hooks and the engine, and
 * keeps the graph's snapshot cached. A validation first refreshes the view model, then hashes its
 * signature together with one key-input flag per track, and builds a new snapshot only when that
 * hash has moved. The sidechain answers feed the hash, the build and the panel alike, so the three
 * stay in step. attach hands all of this to the panel as callbacks that capture the presenter.
 */
#include "mixer/presenter/MixerPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "engine/MidiEffectSlot.h"
#include "engine/Track.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/RoutingSnapshotBuilder.h"
#include "store/StateStore.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace S = VirodadStore;

namespace
{
// The 64-bit FNV-1a hash of one byte.
std::uint64_t fnv1aOfByte (std::uint8_t byte)
{
    return (0xcbf29ce484222325ull ^ byte) * 0x100000001b3ull;
}

// Depends on order as well as on the values: flags 1, 0 and flags 0, 1 on two tracks give
// different hashes.
std::uint64_t combine (std::uint64_t h, std::uint64_t v)
{
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
} // namespace

// An id without a track gives a negative index, which ends in an empty list.
std::vector<Mixer::SidechainTargetOption> MixerPresenter::sidechainTargetOptions (juce::int64 trackId) const
{
    return sidechainTargetOptionsAt (state().findTrackIndex (trackId));
}

std::vector<Mixer::SidechainTargetOption> MixerPresenter::sidechainTargetOptionsAt (int index) const
{
    std::vector<Mixer::SidechainTargetOption> options;
    // Comes before the hook, so querySidechainTargets gets only indices of existing tracks.
    if (index < 0 || index >= (int)state().tracks.size())
        return options;
    if (hooks.querySidechainTargets)
        return hooks.querySidechainTargets (index);
    const auto& t = state().tracks[(size_t)index];
    // Without the hook each effect counts as a target, whatever it can really take. An instrument
    // track with two effects and a loaded instrument lists slots 0, 1 and -1; onSetSidechainSource
    // reads a negative slot as the instrument.
    for (size_t i = 0; i < t.effects.size(); ++i)
        options.push_back ({(int)i, effectSlotLabel (t.effects[i])});
    if (t.type == S::TrackState::Type::Instrument &&
        (t.internalInstrumentId.isNotEmpty() || t.instrumentPluginPath.isNotEmpty()))
        options.push_back ({-1, "Instrument modulator input"});
    return options;
}

bool MixerPresenter::hasSidechainTargets (int trackIndex) const
{
    // This hook gets the index as it came; the range check applies only on the fallback path.
    if (hooks.queryAcceptsSidechain)
        return hooks.queryAcceptsSidechain (trackIndex);
    return !sidechainTargetOptionsAt (trackIndex).empty();
}

std::uint64_t MixerPresenter::computeRoutingSignature() const
{
    // What the view model's signature covers, plus which tracks take a key input.
    auto h = viewModel.signature;
    // Tracks without a key input are mixed in too, so a flag that moves from one track to another
    // still changes the result.
    for (const auto& t : state().tracks)
        h = combine (h, fnv1aOfByte (hasSidechainTargets (t.index) ? 1 : 0));
    return h;
}

bool MixerPresenter::validateRoutingSnapshot()
{
    // The views that share the view model read what the graph is built from.
    refreshViewModel();
    // Must follow the refresh, because the hash starts from the view model's signature.
    const auto signature = computeRoutingSignature();
    if (signature == routingSignature)
        return false;
    RoutingGraph::BuildInputs inputs;
    inputs.hardwareOutputs = viewModel.hardwareOutputs;
    inputs.masterOutputChannel = hooks.engine != nullptr ? (int)hooks.engine->masterOutputChannel.load() : 0;
    inputs.hasKeyInput = [this] (const S::TrackState& t) { return hasSidechainTargets (t.index); };
    // Moved into the cached object, whose address callers keep.
    auto built = RoutingGraph::buildRoutingSnapshot (state(), inputs);
    // Replaces the contents in place: a reference to the snapshot stays good, but one to a single
    // node or edge does not survive a rebuild.
    routingSnapshot.nodes = std::move (built.nodes);
    routingSnapshot.edges = std::move (built.edges);
    routingSignature = signature;
    return true;
}

// The largest of the slot's decaying activity values (note levels and
// pressures, written by the audio thread as single atomics). One try of the
// chain lock: while the sync changes the chain the answer is 0 for a tick.
float MixerPresenter::midiRouterActivity (int trackIndex, int slotIndex) const
{
    auto* track = hooks.engine != nullptr ? hooks.engine->getTrack (trackIndex) : nullptr;
    // tryEnter stands last, so the lock is taken only once the other checks have passed. From here
    // to exit there must be no early return.
    if (track == nullptr || slotIndex < 0 || !track->midiChainLock.tryEnter())
        return 0.0f;
    float level = 0.0f;
    // A slot index past the end gives a null slot and leaves the level at 0.
    if (auto* slot = slotIndex < track->midiEffectSlots.size() ? track->midiEffectSlots[slotIndex] : nullptr)
        for (size_t n = 0; n < slot->noteLevel.size(); ++n)
            level = std::max ({level, slot->noteLevel[n].load (std::memory_order_relaxed),
                               slot->notePressure[n].load (std::memory_order_relaxed)});
    track->midiChainLock.exit();
    // A level of 1.4 is cut to 1, while an infinite one gives 0.
    return std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f;
}

void MixerPresenter::attach (RoutingGraphPanel& panel)
{
    panel.onIntent = [this] (const Mixer::MixerIntent& intent) { handleIntent (intent); };
    panel.validateSnapshot = [this] { return validateRoutingSnapshot(); };
    // The written return type matters: without it the lambda would return a copy of the snapshot
    // instead of the cached object.
    panel.snapshotProvider = [this]() -> const RoutingGraph::Snapshot& { return routingSnapshot; };
    panel.routerActivityProvider = [this] (int trackIndex, int slotIndex) { return midiRouterActivity (trackIndex, slotIndex); };
    panel.sidechainTargetsProvider = [this] (juce::int64 trackId) { return sidechainTargetOptions (trackId); };
    panel.midiOutputsProvider = [this] {
        return hooks.queryMidiOutputDevices ? hooks.queryMidiOutputDevices()
                                            : std::vector<std::pair<juce::String, juce::String>>{};
    };
    panel.auxOutputsProvider = [this] (juce::int64 trackId) {
        const int index = state().findTrackIndex (trackId);
        return index >= 0 && hooks.queryAuxOutputs ? hooks.queryAuxOutputs (index)
                                                   : std::vector<RoutingEditRules::AuxOutputInfo>{};
    };
}
} // namespace Virodad
