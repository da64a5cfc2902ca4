#include "mixer/routing/RoutingSnapshotBuilder.h"

#include "store/AppState.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Virodad::RoutingGraph
{
namespace S = VirodadStore;

juce::String sendLevelLabel (float level)
{
    if (level >= 0.995f)
        return {};
    return juce::String ((int)std::nearbyint ((double)level * 100.0)) + "%";
}

juce::String joinLabels (const juce::StringArray& texts)
{
    if (texts.size() <= 2)
        return texts.joinIntoString (", ");
    return texts[0] + ", " + texts[1] + " +" + juce::String (texts.size() - 2);
}

juce::String trackNodeId (const S::TrackState& t)
{
    return (t.type == S::TrackState::Type::Bus ? "bus:" : "track:") + juce::String (t.index);
}

namespace
{

juce::String typeDetail (int type)
{
    switch (type)
    {
        case 0: return "Instrument";
        case 1: return "Audio";
        case 2: return "Drums";
        case 3: return "Bus";
        default: return "Track";
    }
}

juce::int64 toId (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? (juce::int64)v : -1;
}

struct Builder
{
    const S::AppState& state;
    const SnapshotInputs& inputs;
    Snapshot snap;
    std::map<juce::int64, int> indexById;
    std::map<juce::String, int> indexByUid;
    std::map<juce::String, juce::String> hardwareById; // node id -> exists
    std::vector<std::pair<juce::String, juce::String>> midiDevices; // id, name

    const S::TrackState* trackById (juce::int64 id) const
    {
        const auto it = indexById.find (id);
        return it == indexById.end() ? nullptr : &state.tracks[(size_t)it->second];
    }
    const S::TrackState* trackByUid (const juce::String& uid) const
    {
        const auto it = indexByUid.find (uid);
        return uid.isEmpty() || it == indexByUid.end() ? nullptr : &state.tracks[(size_t)it->second];
    }
    // The node an output target id stands for, or empty.
    juce::String nodeForTarget (juce::int64 target) const
    {
        if (target == 0)
            return "master";
        if (target <= firstHardwareOutputId)
        {
            const auto id = "hw:" + juce::String (firstHardwareOutputId - target);
            return hardwareById.count (id) != 0 ? id : juce::String();
        }
        if (const auto* t = trackById (target))
            return trackNodeId (*t);
        return {};
    }
    void noteDevice (const juce::String& id, const juce::String& name)
    {
        for (const auto& d : midiDevices)
            if (d.first == id)
                return;
        midiDevices.emplace_back (id, name);
    }

    void addNodes()
    {
        for (size_t i = 0; i < state.tracks.size(); ++i)
        {
            indexById[state.tracks[i].trackId] = (int)i;
            indexByUid[state.tracks[i].trackUid] = (int)i;
        }
        Node midiIn;
        midiIn.id = "midi-in";
        midiIn.label = "MIDI Inputs";
        midiIn.detail = "Keyboard and controllers";
        midiIn.kind = NodeKind::midiInput;
        snap.nodes.push_back (midiIn);
        Node audioIn;
        audioIn.id = "audio-in";
        audioIn.label = "Audio Inputs";
        audioIn.detail = "Interface input channels";
        audioIn.kind = NodeKind::audioInput;
        snap.nodes.push_back (audioIn);

        const auto& selected = state.editorView.selectedTrackIndices;
        for (const auto& t : state.tracks)
        {
            Node n;
            const int type = (int)t.type;
            n.id = trackNodeId (t);
            n.kind = t.type == S::TrackState::Type::Bus ? NodeKind::bus : NodeKind::track;
            n.label = t.name.isNotEmpty() ? t.name : "Track " + juce::String (t.index + 1);
            n.detail = typeDetail (type);
            n.trackIndex = t.index;
            n.trackId = t.trackId;
            n.trackType = type;
            n.colorIndex = t.colorIndex;
            n.customColor = t.customColor;
            n.selected = std::find (selected.begin(), selected.end(), t.index) != selected.end();
            n.mute = t.mute;
            n.solo = t.solo;
            n.armed = t.armed;
            n.monitor = t.monitor;
            n.effectChainBypassed = t.effectChainBypassed;
            n.clipCount = (int)t.contentIds.size();
            n.midiEffectCount = (int)t.midiEffects.size();
            n.effectCount = (int)t.effects.size();
            std::optional<bool> key;
            if (inputs.hasSidechainInput)
                key = inputs.hasSidechainInput (t);
            n.hasSidechainInput = key.value_or (true);
            snap.nodes.push_back (n);
        }

        Node master;
        master.id = "master";
        master.label = "Master";
        master.detail = "Main mix bus";
        master.kind = NodeKind::master;
        master.customColor = state.project.masterBusColor;
        snap.nodes.push_back (master);

        bool masterListed = false;
        for (const auto& [pair, name] : inputs.hardwareOutputs)
        {
            addHardware (pair, name);
            masterListed = masterListed || pair == inputs.masterOutputPair;
        }
        if (!masterListed)
            addHardware (inputs.masterOutputPair, {});
    }
    void addHardware (int pair, const juce::String& name)
    {
        const auto id = "hw:" + juce::String (pair);
        if (pair < 0 || hardwareById.count (id) != 0)
            return;
        Node hw;
        hw.id = id;
        hw.label = name.isNotEmpty() ? name : "HW Out " + juce::String (pair + 1);
        hw.detail = "Hardware output";
        hw.kind = NodeKind::hardwareOutput;
        hardwareById[id] = name;
        snap.nodes.push_back (hw);
    }

    void add (Edge e)
    {
        // Endpoints are checked once every node exists.
        snap.edges.push_back (std::move (e));
    }

    static juce::String filterLabel (const S::TrackState& t)
    {
        if (t.midiFilters.empty())
            return "Any MIDI input";
        juce::StringArray parts;
        for (const auto& f : t.midiFilters)
            parts.add (f.channel > 0 ? f.name + " ch " + juce::String (f.channel) : f.name);
        return parts.joinIntoString (", ");
    }

    void inputEdges (const S::TrackState& t, const juce::String& node)
    {
        const bool bus = t.type == S::TrackState::Type::Bus;
        const bool takesMidi = t.type == S::TrackState::Type::Instrument || t.type == S::TrackState::Type::Drums;
        if (!bus && (takesMidi || !t.midiFilters.empty()))
        {
            Edge e;
            e.source = "midi-in";
            e.target = node;
            e.label = filterLabel (t);
            e.type = EdgeType::midi;
            e.dimmed = t.mute || !t.armed;
            e.role = EdgeRole::midiInput;
            e.targetTrackId = t.trackId;
            add (e);
        }
        if (t.type == S::TrackState::Type::Audio && (t.audioInputChannelIndex >= 0 || t.armed || t.monitor))
        {
            Edge e;
            e.source = "audio-in";
            e.target = node;
            const int c = t.audioInputChannelIndex;
            e.label = c < 0 ? juce::String ("Auto audio input")
                            : t.audioInputStereo ? "Input " + juce::String (c + 1) + "-" + juce::String (c + 2)
                                                 : "Input " + juce::String (c + 1);
            e.type = EdgeType::audio;
            e.dimmed = t.mute;
            e.role = EdgeRole::audioInput;
            e.targetTrackId = t.trackId;
            add (e);
        }
    }

    void routerEdges (const S::TrackState& t, const juce::String& node)
    {
        for (size_t slot = 0; slot < t.midiEffects.size(); ++slot)
        {
            const auto& m = t.midiEffects[slot];
            if (m.internalPluginId != "midi_router" || m.bypass)
                continue;
            const auto* outputs = m.state.getProperty ("outputs", {}).getArray();
            if (outputs == nullptr)
                continue;
            for (const auto& o : *outputs)
            {
                if (!(bool)o.getProperty ("enabled", true))
                    continue;
                const auto targetId = o.getProperty ("targetId", {}).toString();
                if (targetId.isEmpty())
                    continue;
                Edge e;
                e.source = node;
                e.type = EdgeType::midi;
                e.role = EdgeRole::midiRouter;
                e.sourceTrackId = t.trackId;
                e.slotIndex = (int)slot;
                const int remap = (int)o.getProperty ("remapChannel", 0);
                e.label = remap >= 1 ? "Router ch " + juce::String (remap) : juce::String ("Router");
                if ((int)o.getProperty ("type", 0) == 1)
                {
                    const auto name = o.getProperty ("targetName", {}).toString();
                    noteDevice (targetId, name);
                    e.target = "midi-out:" + targetId;
                    e.midiDeviceId = targetId;
                    e.dimmed = t.mute;
                }
                else
                {
                    const auto* target = trackByUid (targetId);
                    if (target == nullptr || target->trackId == t.trackId)
                        continue;
                    e.target = trackNodeId (*target);
                    e.targetTrackId = target->trackId;
                    e.midiTargetUid = targetId;
                    e.dimmed = t.mute || target->mute;
                }
                add (e);
            }
        }
    }

    void beatsMidiEdge (const S::TrackState& t, const juce::String& node)
    {
        if (t.type != S::TrackState::Type::Drums || !t.beatsEngineState.isObject())
            return;
        const auto& b = t.beatsEngineState;
        int kind = (int)b.getProperty ("midiOutTargetKind", 0);
        auto id = b.getProperty ("midiOutTargetId", {}).toString();
        auto name = b.getProperty ("midiOutTargetName", {}).toString();
        if (id.isEmpty() && b.getProperty ("midiOutDeviceId", {}).toString().isNotEmpty())
        {
            kind = 1;
            id = b.getProperty ("midiOutDeviceId", {}).toString();
            name = b.getProperty ("midiOutDeviceName", {}).toString();
        }
        if (id.isEmpty() || (kind != 1 && kind != 2))
            return;
        Edge e;
        e.source = node;
        e.type = EdgeType::midi;
        e.role = EdgeRole::beatsMidiOut;
        e.sourceTrackId = t.trackId;
        if (kind == 1)
        {
            const int channel = juce::jlimit (1, 16, (int)b.getProperty ("midiOutChannel", 10));
            noteDevice (id, name);
            e.target = "midi-out:" + id;
            e.midiDeviceId = id;
            e.label = "Pattern ch " + juce::String (channel);
            e.dimmed = t.mute;
        }
        else
        {
            const auto* target = trackByUid (id);
            if (target == nullptr || target->trackId == t.trackId)
                return;
            e.target = trackNodeId (*target);
            e.targetTrackId = target->trackId;
            e.midiTargetUid = id;
            e.label = "Pattern";
            e.dimmed = t.mute || target->mute;
        }
        add (e);
    }

    // Returns the index of the main-output edge per target node.
    std::map<juce::String, size_t> mainOutputEdges (const S::TrackState& t, const juce::String& node)
    {
        std::map<juce::String, size_t> byTarget;
        std::vector<juce::int64> targets = t.effectOutputBusTargets;
        const bool empty = targets.empty();
        if (empty)
            targets.push_back (0);
        for (size_t i = 0; i < targets.size(); ++i)
        {
            const auto target = targets[i];
            if (target == -1)
                continue;
            const auto to = nodeForTarget (target);
            if (to.isEmpty() || to == node)
                continue;
            float level = 1.0f;
            if (!empty && i < t.effectOutputBusSendLevels.size())
                level = juce::jlimit (0.0f, 1.0f, t.effectOutputBusSendLevels[i]);
            Edge e;
            e.source = node;
            e.target = to;
            e.label = sendLevelLabel (level);
            e.type = EdgeType::audio;
            e.level = level;
            e.dimmed = t.mute;
            e.role = EdgeRole::mainOutput;
            e.sourceTrackId = t.trackId;
            if (target > 0)
                e.targetTrackId = target;
            e.outputTargetId = target;
            byTarget.emplace (to, snap.edges.size());
            add (e);
        }
        return byTarget;
    }

    struct Route
    {
        EdgeRole role;
        juce::int64 target;
        int index;
        juce::String label;
        bool active;
        int slot;
    };

    void collectOtherRoutes (const S::TrackState& t, std::vector<Route>& routes) const
    {
        auto addList = [&] (const juce::var& list, EdgeRole role, int index, const juce::String& label) {
            if (const auto* ids = list.getArray())
                for (const auto& v : *ids)
                    if (const auto id = toId (v); id != -1)
                        routes.push_back ({role, id, index, label, true, -1});
        };
        auto addLists = [&] (const juce::var& value, EdgeRole role, std::function<juce::String (int, const juce::String&)> name) {
            if (const auto* arr = value.getArray())
            {
                for (int i = 0; i < arr->size(); ++i)
                    addList ((*arr)[i], role, i, name (i, {}));
            }
            else if (auto* obj = value.getDynamicObject())
            {
                int i = 0;
                for (const auto& p : obj->getProperties())
                    addList (p.value, role, i++, name (-1, p.name.toString()));
            }
        };
        for (size_t i = 0; i < t.instrumentAuxOutputTargets.size(); ++i)
            for (auto id : t.instrumentAuxOutputTargets[i])
                if (id != -1)
                    routes.push_back ({EdgeRole::auxOutput, id, (int)i, "Output " + juce::String ((int)i + 2), true, -1});
        if (t.beatsEngineState.isObject())
        {
            const auto* rows = t.beatsEngineState.getProperty ("drumTracks", {}).getArray();
            addLists (t.beatsEngineState.getProperty ("drumOutputTargets", {}), EdgeRole::beatsDrumRow,
                      [rows] (int i, const juce::String&) {
                          const auto name = rows != nullptr && i >= 0 && i < rows->size()
                                                ? (*rows)[i].getProperty ("name", {}).toString()
                                                : juce::String();
                          return name.isNotEmpty() ? name : "Row " + juce::String (i + 1);
                      });
        }
        if (t.internalInstrumentState.isObject())
        {
            addLists (t.internalInstrumentState.getProperty ("voiceOutputTargets", {}), EdgeRole::instrumentPartOutput,
                      [] (int i, const juce::String& key) { return key.isNotEmpty() ? key : "Voice " + juce::String (i + 1); });
            addLists (t.internalInstrumentState.getProperty ("groupOutputTargets", {}), EdgeRole::instrumentPartOutput,
                      [] (int i, const juce::String& key) { return key.isNotEmpty() ? key : "Out " + juce::String (i + 1); });
        }
        for (size_t slot = 0; slot < t.effects.size(); ++slot)
        {
            const auto& fx = t.effects[slot];
            if (!fx.isInternal || fx.internalPluginId != "audio_router" || !fx.internalState.isObject())
                continue;
            const int activeScene = (int)fx.internalState.getProperty ("activeScene", 0);
            if (const auto* outputs = fx.internalState.getProperty ("outputs", {}).getArray())
                for (const auto& o : *outputs)
                {
                    const auto id = toId (o.getProperty ("targetId", -1));
                    if (!(bool)o.getProperty ("enabled", true) || id <= 0)
                        continue;
                    const bool active = (int)o.getProperty ("scene", activeScene) == activeScene;
                    routes.push_back ({EdgeRole::audioRouterOutput, id, -1, "Router", active, (int)slot});
                }
        }
    }

    void otherOutputEdges (const S::TrackState& t, const juce::String& node, const std::map<juce::String, size_t>& mains)
    {
        std::vector<Route> routes;
        collectOtherRoutes (t, routes);
        // One edge per kind and target node, in the order first seen.
        struct Group
        {
            EdgeRole role;
            juce::String to;
            juce::int64 target;
            std::vector<int> indices;
            juce::StringArray labels;
            bool active = false;
            int slot = -1;
        };
        std::vector<Group> groups;
        for (const auto& r : routes)
        {
            if (r.target > 0 && trackById (r.target) == nullptr)
                continue;
            const auto to = nodeForTarget (r.target);
            if (to.isEmpty() || to == node)
                continue;
            auto g = std::find_if (groups.begin(), groups.end(), [&] (const Group& x) {
                return x.role == r.role && x.to == to && (r.role != EdgeRole::audioRouterOutput || x.slot == r.slot);
            });
            if (g == groups.end())
            {
                groups.push_back ({r.role, to, r.target, {}, {}, false, r.slot});
                g = groups.end() - 1;
            }
            if (r.index >= 0 && std::find (g->indices.begin(), g->indices.end(), r.index) == g->indices.end())
                g->indices.push_back (r.index);
            g->labels.addIfNotAlreadyThere (r.label);
            g->active = g->active || r.active;
        }
        for (auto& g : groups)
        {
            if (g.role == EdgeRole::auxOutput)
                if (const auto main = mains.find (g.to); main != mains.end())
                {
                    auto& e = snap.edges[main->second];
                    e.auxBusIndices = g.indices;
                    juce::StringArray texts;
                    texts.add (e.label.isEmpty() ? juce::String ("Main") : "Main " + e.label);
                    texts.addArray (g.labels);
                    e.label = texts.joinIntoString (", ");
                    continue;
                }
            Edge e;
            e.source = node;
            e.target = g.to;
            e.label = joinLabels (g.labels);
            e.type = EdgeType::audio;
            e.dimmed = t.mute || !g.active;
            e.role = g.role;
            e.sourceTrackId = t.trackId;
            if (g.target > 0)
                e.targetTrackId = g.target;
            e.outputTargetId = g.target;
            if (g.role == EdgeRole::auxOutput)
            {
                e.auxBusIndex = g.indices.empty() ? -1 : g.indices.front();
                e.auxBusIndices = g.indices;
            }
            if (g.role == EdgeRole::audioRouterOutput)
                e.slotIndex = g.slot;
            add (e);
        }
    }

    void sidechainEdge (juce::int64 source, const juce::String& inputName, const juce::String& to,
                        juce::int64 targetTrackId, bool targetMuted, int slot)
    {
        if (source == 0)
            return;
        Edge e;
        e.type = EdgeType::sidechain;
        e.role = EdgeRole::sidechain;
        e.target = to;
        e.targetTrackId = targetTrackId;
        e.slotIndex = slot;
        e.outputTargetId = 0;
        if (source > 0)
        {
            const auto* from = trackById (source);
            if (from == nullptr)
                return;
            e.source = trackNodeId (*from);
            e.sourceTrackId = source;
            e.dimmed = targetMuted || from->mute;
        }
        else
        {
            e.source = "audio-in";
            e.label = inputName.isNotEmpty() ? inputName : juce::String ("Input");
            e.dimmed = targetMuted;
        }
        if (e.source == e.target)
            return;
        add (e);
    }

    Snapshot build()
    {
        addNodes();
        for (const auto& t : state.tracks)
        {
            const auto node = trackNodeId (t);
            inputEdges (t, node);
            routerEdges (t, node);
            beatsMidiEdge (t, node);
            const auto mains = mainOutputEdges (t, node);
            otherOutputEdges (t, node, mains);
        }
        for (const auto& t : state.tracks)
        {
            const auto node = trackNodeId (t);
            for (size_t slot = 0; slot < t.effects.size(); ++slot)
                sidechainEdge (t.effects[slot].sidechainSourceTrackId, t.effects[slot].sidechainInputName, node,
                               t.trackId, t.mute, (int)slot);
            sidechainEdge (t.instrumentSidechainSourceTrackId, t.instrumentSidechainInputName, node, t.trackId, t.mute, -1);
        }
        for (size_t slot = 0; slot < state.project.masterEffects.size(); ++slot)
            sidechainEdge (state.project.masterEffects[slot].sidechainSourceTrackId,
                           state.project.masterEffects[slot].sidechainInputName, "master", 0, false, (int)slot);
        {
            Edge e;
            e.source = "master";
            e.target = "hw:" + juce::String (inputs.masterOutputPair);
            e.type = EdgeType::audio;
            e.role = EdgeRole::masterOutput;
            e.outputTargetId = hardwareOutputTargetId (inputs.masterOutputPair);
            add (e);
        }
        for (const auto& [id, name] : midiDevices)
        {
            Node n;
            n.id = "midi-out:" + id;
            n.label = name.isNotEmpty() ? name : id;
            n.detail = "MIDI output";
            n.kind = NodeKind::midiOutput;
            snap.nodes.push_back (n);
        }
        // Drop edges whose endpoints are missing; keyed nodes take a key.
        std::map<juce::String, size_t> nodeIndex;
        for (size_t i = 0; i < snap.nodes.size(); ++i)
            nodeIndex.emplace (snap.nodes[i].id, i);
        std::vector<Edge> kept;
        kept.reserve (snap.edges.size());
        for (auto& e : snap.edges)
            if (nodeIndex.count (e.source) != 0 && nodeIndex.count (e.target) != 0)
                kept.push_back (std::move (e));
        snap.edges = std::move (kept);
        for (const auto& e : snap.edges)
            if (e.type == EdgeType::sidechain)
                if (auto& n = snap.nodes[nodeIndex[e.target]]; n.kind == NodeKind::track || n.kind == NodeKind::bus)
                    n.hasSidechainInput = true;
        return std::move (snap);
    }
};
} // namespace

Snapshot buildSnapshot (const S::AppState& state, const SnapshotInputs& inputs)
{
    return Builder{state, inputs, {}, {}, {}, {}, {}}.build();
}
} // namespace Virodad::RoutingGraph
