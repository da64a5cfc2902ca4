#include "mixer/presenter/MixerPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/presenter/SignatureHasher.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/RoutingSnapshotBuilder.h"
#include "store/StateStore.h"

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

std::vector<Mixer::SidechainTargetOption> MixerPresenter::sidechainTargetsOf (juce::int64 trackId) const
{
    if (hooks.sidechainTargets)
        return hooks.sidechainTargets (trackId);
    std::vector<Mixer::SidechainTargetOption> options;
    const int index = state().findTrackIndex (trackId);
    if (index < 0)
        return options;
    const auto& t = state().tracks[(size_t)index];
    for (size_t i = 0; i < t.effects.size(); ++i)
        if (builtInTakesKey (t.effects[i]))
            options.push_back ({(int)i, effectSlotLabel (t.effects[i])});
    return options;
}

std::uint64_t MixerPresenter::routingSignature() const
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
    const auto signature = routingSignature();
    if (routingSnapshotBuilt && signature == routingSnapshotSignature)
        return false;
    RoutingGraph::SnapshotInputs inputs;
    if (hooks.outputChannelChoices)
        inputs.hardwareOutputs = hooks.outputChannelChoices();
    inputs.masterOutputPair = hooks.engine != nullptr ? (int)hooks.engine->masterOutputChannel.load() : 0;
    inputs.hasSidechainInput = [this] (const S::TrackState& t) -> std::optional<bool> {
        if (hooks.sidechainTargets)
            return !hooks.sidechainTargets (t.trackId).empty();
        for (const auto& fx : t.effects)
            if (builtInTakesKey (fx))
                return true;
        return false;
    };
    routingSnapshot = RoutingGraph::buildSnapshot (state(), inputs);
    routingSnapshotSignature = signature;
    routingSnapshotBuilt = true;
    return true;
}

void MixerPresenter::attach (RoutingGraphPanel& panel)
{
    panel.onIntent = [this] (const Mixer::MixerIntent& intent) { handleIntent (intent); };
    panel.validateSnapshot = [this] { return validateRoutingSnapshot(); };
    panel.snapshotProvider = [this]() -> const RoutingGraph::Snapshot& { return routingSnapshot; };
    panel.routerActivityProvider = hooks.routerActivity;
    panel.sidechainTargetsProvider = [this] (juce::int64 trackId) { return sidechainTargetsOf (trackId); };
    panel.midiOutputsProvider = hooks.midiOutputs;
    panel.auxOutputsProvider = hooks.auxOutputs;
}
} // namespace Virodad
