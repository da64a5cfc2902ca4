#include "mixer/presenter/MixerPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "engine/MidiEffectSlot.h"
#include "engine/Track.h"
#include "mixer/presenter/SignatureHasher.h"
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
// Built-in effects whose processors take a key signal.
bool builtInTakesKey (const S::EffectSlotState& slot)
{
    return slot.isInternal && (slot.internalPluginId == "compressor" || slot.internalPluginId == "multiband");
}

// Objects are replaced, never changed in place, by the reducers: their
// identity and size stand for their content.
void addObject (SignatureHasher& h, const juce::var& v)
{
    h.add ((juce::int64)(juce::pointer_sized_int)v.getDynamicObject());
    if (auto* o = v.getDynamicObject())
        h.addCount ((size_t)o->getProperties().size());
}
} // namespace

std::vector<Mixer::SidechainTargetOption> MixerPresenter::sidechainTargetOptions (juce::int64 trackId) const
{
    return sidechainTargetOptionsAt (state().findTrackIndex (trackId));
}

std::vector<Mixer::SidechainTargetOption> MixerPresenter::sidechainTargetOptionsAt (int index) const
{
    std::vector<Mixer::SidechainTargetOption> options;
    if (index < 0 || index >= (int)state().tracks.size())
        return options;
    if (hooks.querySidechainTargets)
        return hooks.querySidechainTargets (index);
    const auto& t = state().tracks[(size_t)index];
    for (size_t i = 0; i < t.effects.size(); ++i)
        if (builtInTakesKey (t.effects[i]))
            options.push_back ({(int)i, effectSlotLabel (t.effects[i])});
    return options;
}

bool MixerPresenter::hasSidechainTargets (int trackIndex) const
{
    if (hooks.queryAcceptsSidechain)
        return hooks.queryAcceptsSidechain (trackIndex);
    return !sidechainTargetOptionsAt (trackIndex).empty();
}

std::uint64_t MixerPresenter::computeRoutingSignature() const
{
    const auto& s = state();
    SignatureHasher h;
    h.addCount (s.tracks.size());
    for (const auto& t : s.tracks)
    {
        h.add (t.trackId).add (t.index).add ((int)t.type).add (t.name).add (t.trackUid).add (t.mute).add (t.solo);
        h.add (t.armed).add (t.monitor).add (t.effectChainBypassed).add (t.colorIndex).add (t.customColor);
        h.add (t.audioInputChannelIndex).add (t.audioInputStereo).add (t.instrumentPluginPath);
        h.addCount (t.midiFilters.size());
        for (const auto& f : t.midiFilters)
            h.add (f.name).add (f.channel);
        h.addCount (t.contentIds.size()).addCount (t.midiEffects.size()).addCount (t.effects.size());
        for (const auto& m : t.midiEffects)
        {
            h.add (m.internalPluginId).add (m.bypass);
            addObject (h, m.state);
        }
        for (const auto& fx : t.effects)
        {
            h.add (fx.internalPluginId).add (fx.isInternal).add (fx.sidechainSourceTrackId).add (fx.sidechainInputName);
            addObject (h, fx.internalState);
        }
        h.addCount (t.effectOutputBusTargets.size());
        for (auto id : t.effectOutputBusTargets)
            h.add (id);
        h.addCount (t.effectOutputBusSendLevels.size());
        for (auto l : t.effectOutputBusSendLevels)
            h.add (l);
        h.addCount (t.instrumentAuxOutputTargets.size());
        for (const auto& aux : t.instrumentAuxOutputTargets)
        {
            h.addCount (aux.size());
            for (auto id : aux)
                h.add (id);
        }
        h.add (t.instrumentSidechainSourceTrackId).add (t.instrumentSidechainInputName);
        h.add (hasSidechainTargets (t.index));
        addObject (h, t.beatsEngineState);
        addObject (h, t.internalInstrumentState);
    }
    h.addCount (s.editorView.selectedTrackIndices.size());
    for (int i : s.editorView.selectedTrackIndices)
        h.add (i);
    h.add (s.project.masterBusColor).addCount (s.project.masterEffects.size());
    for (const auto& fx : s.project.masterEffects)
        h.add (fx.sidechainSourceTrackId).add (fx.sidechainInputName);
    h.add (hooks.engine != nullptr ? (int)hooks.engine->masterOutputChannel.load() : 0);
    if (hooks.outputChannelChoices)
        for (const auto& [pair, name] : hooks.outputChannelChoices())
            h.add (pair).add (name);
    return h.get();
}

bool MixerPresenter::validateRoutingSnapshot()
{
    // The views that share the view model read what the graph is built from.
    refreshViewModel();
    const auto signature = computeRoutingSignature();
    if (signature == routingSignature)
        return false;
    RoutingGraph::BuildInputs inputs;
    if (hooks.outputChannelChoices)
        inputs.hardwareOutputs = hooks.outputChannelChoices();
    inputs.masterOutputChannel = hooks.engine != nullptr ? (int)hooks.engine->masterOutputChannel.load() : 0;
    inputs.hasKeyInput = [this] (const S::TrackState& t) { return hasSidechainTargets (t.index); };
    // Moved into the cached object, whose address callers keep.
    auto built = RoutingGraph::buildRoutingSnapshot (state(), inputs);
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
    if (track == nullptr || slotIndex < 0 || !track->midiChainLock.tryEnter())
        return 0.0f;
    float level = 0.0f;
    if (auto* slot = slotIndex < track->midiEffectSlots.size() ? track->midiEffectSlots[slotIndex] : nullptr)
        for (size_t n = 0; n < slot->noteLevel.size(); ++n)
            level = std::max ({level, slot->noteLevel[n].load (std::memory_order_relaxed),
                               slot->notePressure[n].load (std::memory_order_relaxed)});
    track->midiChainLock.exit();
    return std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f;
}

void MixerPresenter::attach (RoutingGraphPanel& panel)
{
    panel.onIntent = [this] (const Mixer::MixerIntent& intent) { handleIntent (intent); };
    panel.validateSnapshot = [this] { return validateRoutingSnapshot(); };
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
