/*
 * Translates the app state into a routing Snapshot, a flat list of nodes and edges.
 * buildRoutingSnapshot drives it: first the nodes, then per track the input, MIDI and main output
 * edges, then the extra outputs, the sidechains and the master's hardware wire. The order matters,
 * because edges are added once their fixed, track and hardware nodes are in place, and extra
 * outputs look for main edges to merge with. Nodes and edges refer to each other by string id, so
 * the nodeIdFor functions and literals such as master and midi-in must agree wherever they are
 * used.
 */
#include "mixer/routing/RoutingSnapshotBuilder.h"
#include "mixer/TrackDisplayName.h"

#include "Common/BeatsMidiOutTarget.h"
#include "Common/DrumRoutingNames.h"
#include "store/AppState.h"

#include <algorithm>
#include <cmath>

namespace Virodad::RoutingGraph
{
namespace S = VirodadStore;

// Full level gets no label. The limit of 0.995 is where rounding would reach 100, so 0.5 reads
// 50%, 0.99 reads 99%, and 100% does not appear.
juce::String sendLevelLabel (float level)
{
    if (level >= 0.995f)
        return {};
    return juce::String ((int)std::nearbyint ((double)level * 100.0)) + "%";
}

// Keeps wire labels short: up to two texts are shown in full, and four become the first two
// followed by +2.
juce::String joinLabels (const juce::StringArray& texts)
{
    if (texts.size() <= 2)
        return texts.joinIntoString (", ");
    return texts[0] + ", " + texts[1] + " +" + juce::String (texts.size() - 2);
}

// The id follows the track's index, not its trackId, so it holds for one snapshot and changes when
// the track's index does. Edges therefore also carry the trackId.
juce::String nodeIdForTrack (const S::TrackState& t)
{
    return (t.type == S::TrackState::Type::Bus ? "bus:" : "track:") + juce::String (t.index);
}

// Output targets share one number range: 0 is the master, firstHardwareOutputId and below are
// hardware channels counted downwards, -1 is no output, and the rest are trackIds. An empty result
// means there is nothing to draw a wire to, and callers skip it.
juce::String nodeIdForOutputTarget (const S::AppState& state, juce::int64 target)
{
    if (target == 0)
        return "master";
    if (target <= firstHardwareOutputId)
    {
        // firstHardwareOutputId itself is channel 0 and the id one below it channel 1. A distance
        // too large for an int becomes channel -1 rather than wrapping round to a real channel.
        const auto n = firstHardwareOutputId - target;
        return "hw:" + juce::String (n <= std::numeric_limits<int>::max() ? (int)n : -1);
    }
    if (target == -1)
        return {};
    const int index = state.findTrackIndex (target);
    return index >= 0 ? nodeIdForTrack (state.tracks[(size_t)index]) : juce::String();
}

juce::String extraOutputLabel (ExtraOutputKind kind, int index, const juce::String& name)
{
    if (name.isNotEmpty())
        return name;
    switch (kind)
    {
        case ExtraOutputKind::DrumRow: return "Row " + juce::String (index + 1);
        case ExtraOutputKind::InstrumentPart: return "Out " + juce::String (index + 1);
        // Aux numbering starts at 2 because the main output counts as the first, so index 0 reads
        // Output 2.
        case ExtraOutputKind::Aux: return "Output " + juce::String (index + 2);
        case ExtraOutputKind::AudioRouter: return "Router";
    }
    return {};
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

// A bool converts straight to 0 or 1. Whatever routeTargetId gives no value for becomes -1, which
// the collector's add drops.
juce::int64 toId (const juce::var& v)
{
    return v.isBool() ? (juce::int64) v : Virodad::routeTargetId (v).value_or (-1);
}

EdgeRole roleOf (ExtraOutputKind kind)
{
    switch (kind)
    {
        case ExtraOutputKind::DrumRow: return EdgeRole::beatsDrumRow;
        case ExtraOutputKind::InstrumentPart: return EdgeRole::instrumentPartOutput;
        case ExtraOutputKind::Aux: return EdgeRole::auxOutput;
        case ExtraOutputKind::AudioRouter: return EdgeRole::audioRouterOutput;
    }
    return EdgeRole::auxOutput;
}

// Gathers outputs into records, one per kind and target node.
struct ExtraOutputCollector
{
    // Held by reference, so the state must outlive the collector; collectExtraOutputs keeps the
    // collector local.
    const S::AppState& state;
    juce::String ownNode;
    std::vector<ExtraOutput> records;

    // Merges outputs that would draw the same wire. Drum rows 0 and 3 sent to one bus become a
    // single record with indices 0 and 3 and the labels Row 1 and Row 4. Records stay in the order
    // in which their targets first came up, and outputs leading back to the own node are left out.
    void add (ExtraOutputKind kind, juce::int64 id, int index, int slot, const juce::String& name, bool enabled)
    {
        if (id == -1)
            return;
        const auto node = nodeIdForOutputTarget (state, id);
        if (node.isEmpty() || node == ownNode)
            return;
        const auto label = extraOutputLabel (kind, index, name);
        auto r = std::find_if (records.begin(), records.end(),
                               [&] (const ExtraOutput& x) { return x.kind == kind && x.targetNodeId == node; });
        if (r == records.end())
        {
            // The effect slot is kept for audio routers only, and it is that of the first output
            // found; later merges don't change it.
            records.push_back ({kind, node, id, {index}, kind == ExtraOutputKind::AudioRouter ? slot : -1, {label}, enabled});
            return;
        }
        if (std::find (r->indices.begin(), r->indices.end(), index) == r->indices.end())
            r->indices.push_back (index);
        r->labels.addIfNotAlreadyThere (label);
        // One enabled output is enough to keep the shared wire bright.
        r->enabled = r->enabled || enabled;
    }
    // A value that is not an array adds nothing, so callers can pass a missing property straight
    // in.
    void addList (ExtraOutputKind kind, const juce::var& ids, int index, const juce::String& name)
    {
        if (const auto* list = ids.getArray())
            for (const auto& v : *list)
                add (kind, toId (v), index, -1, name, true);
    }
    // An array (element i the ids of output i) or an object (each property an output).
    void addLists (const juce::var& value, const std::function<juce::String (int)>& nameOf)
    {
        if (const auto* outputs = value.getArray())
        {
            for (int i = 0; i < outputs->size(); ++i)
                addList (ExtraOutputKind::InstrumentPart, (*outputs)[i], i, nameOf (i));
        }
        else if (auto* object = value.getDynamicObject())
        {
            // Properties are numbered in their stored order, and the property name serves as the
            // label. An empty name falls back to Out and the number.
            int i = 0;
            for (const auto& p : object->getProperties())
                addList (ExtraOutputKind::InstrumentPart, p.value, i++, p.name.toString());
        }
    }
};

// A channel of 0 or below is left out of the text. Unlike joinLabels, this lists each filter in
// full.
juce::String filterLabel (const S::TrackState& t)
{
    if (t.midiFilters.empty())
        return "Any MIDI input";
    juce::StringArray parts;
    for (const auto& f : t.midiFilters)
        parts.add (f.channel > 0 ? f.name + " ch " + juce::String (f.channel) : f.name);
    return parts.joinIntoString (", ");
}

// Copies what the canvas needs out of the track, so that the node can be drawn without going back
// to the state.
Node trackNode (const S::AppState& state, const S::TrackState& t, const BuildInputs& inputs)
{
    const auto& selected = state.editorView.selectedTrackIndices;
    Node n;
    const int type = (int)t.type;
    n.id = nodeIdForTrack (t);
    n.kind = t.type == S::TrackState::Type::Bus ? NodeKind::bus : NodeKind::track;
    n.label = trackDisplayName (t);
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
    // Without a hasKeyInput callback the node is taken to have a key input. buildRoutingSnapshot
    // later turns a false into true for nodes that a sidechain edge reaches.
    n.hasSidechainInput = inputs.hasKeyInput ? inputs.hasKeyInput (t) : true;
    return n;
}

// The ids passed in are also written out in the edge builders and in computeLayout, so renaming
// one means changing it in those places too.
void addFixedNode (Snapshot& snap, const char* id, const char* label, const char* detail, NodeKind kind)
{
    Node n;
    n.id = id;
    n.label = label;
    n.detail = detail;
    n.kind = kind;
    snap.nodes.push_back (n);
}

void addHardwareNodes (Snapshot& snap, const BuildInputs& inputs)
{
    // One node per channel: a list naming a channel twice still gives one.
    auto add = [&] (int channel) {
        if (snap.findNode ("hw:" + juce::String (channel)) != nullptr)
            return;
        juce::String name;
        // Takes the first non-empty name for the channel, so an unnamed entry doesn't hide a named
        // one later in the list.
        for (const auto& [c, n] : inputs.hardwareOutputs)
            if (c == channel && n.isNotEmpty())
            {
                name = n;
                break;
            }
        Node hw;
        hw.id = "hw:" + juce::String (channel);
        hw.label = name.isNotEmpty() ? name : "HW Out " + juce::String (channel + 1);
        hw.detail = "Hardware output";
        hw.kind = NodeKind::hardwareOutput;
        snap.nodes.push_back (hw);
    };
    bool masterListed = false;
    for (const auto& entry : inputs.hardwareOutputs)
    {
        add (entry.first);
        masterListed = masterListed || entry.first == inputs.masterOutputChannel;
    }
    // The master's channel gets a node even when the list lacks it, because the master's output
    // edge needs an end.
    if (!masterListed)
        add (inputs.masterOutputChannel);
}

void addInputEdges (Snapshot& snap, const S::TrackState& t, const juce::String& node)
{
    const bool bus = t.type == S::TrackState::Type::Bus;
    const bool takesMidi = t.type == S::TrackState::Type::Instrument || t.type == S::TrackState::Type::Drums;
    // Instruments and drums show a MIDI wire even without filters, labelled Any MIDI input. An
    // audio track gets one only if it has filters, and a bus gets none.
    if (!bus && (takesMidi || !t.midiFilters.empty()))
    {
        Edge e;
        e.source = "midi-in";
        e.target = node;
        e.label = filterLabel (t);
        e.type = EdgeType::midi;
        // MIDI input also dims on an unarmed track, whereas the audio input below dims on mute
        // alone.
        e.dimmed = t.mute || !t.armed;
        e.role = EdgeRole::midiInput;
        e.targetTrackId = t.trackId;
        snap.addEdgeIfResolved (std::move (e));
    }
    // An audio track with no channel chosen still gets a wire once it is armed or monitoring.
    if (t.type == S::TrackState::Type::Audio && (t.audioInputChannelIndex >= 0 || t.armed || t.monitor))
    {
        Edge e;
        e.source = "audio-in";
        e.target = node;
        const int c = t.audioInputChannelIndex;
        // Channels are zero-based in the state and shown from 1: index 0 reads Input 1, or Input
        // 1-2 in stereo.
        e.label = c < 0 ? juce::String ("Auto audio input")
                        : t.audioInputStereo ? "Input " + juce::String (c + 1) + "-" + juce::String (c + 2)
                                             : "Input " + juce::String (c + 1);
        e.type = EdgeType::audio;
        e.dimmed = t.mute;
        e.role = EdgeRole::audioInput;
        e.targetTrackId = t.trackId;
        snap.addEdgeIfResolved (std::move (e));
    }
}

void addMainOutputEdges (Snapshot& snap, const S::AppState& state, const S::TrackState& t, const juce::String& node)
{
    // Only an empty target list means the master. A list holding just -1 is skipped entry by entry
    // below and leaves the track with no main wire.
    if (t.effectOutputBusTargets.empty())
    {
        Edge e;
        e.source = node;
        e.target = "master";
        e.dimmed = t.mute;
        e.role = EdgeRole::mainOutput;
        e.sourceTrackId = t.trackId;
        snap.addEdgeIfResolved (std::move (e));
        return;
    }
    for (size_t i = 0; i < t.effectOutputBusTargets.size(); ++i)
    {
        const auto target = t.effectOutputBusTargets[i];
        const auto to = nodeIdForOutputTarget (state, target);
        if (to.isEmpty() || to == node)
            continue;
        // The level list may be shorter than the target list; a target without a level counts as
        // full. Out-of-range levels are clamped before the label is made.
        const float level = i < t.effectOutputBusSendLevels.size()
                                ? juce::jlimit (0.0f, 1.0f, t.effectOutputBusSendLevels[i])
                                : 1.0f;
        Edge e;
        e.source = node;
        e.target = to;
        e.label = sendLevelLabel (level);
        e.type = EdgeType::audio;
        e.level = level;
        e.dimmed = t.mute;
        e.role = EdgeRole::mainOutput;
        e.sourceTrackId = t.trackId;
        // Holds real trackIds only; for the master or a hardware output it stays 0, and
        // outputTargetId carries the raw target.
        e.targetTrackId = target > 0 ? target : 0;
        e.outputTargetId = target;
        snap.addEdgeIfResolved (std::move (e));
    }
}
} // namespace

// Reads four sources in a fixed order: drum rows, instrument voices and groups, aux outputs, audio
// router effects. Saved values are checked for type first, so a missing or differently shaped
// property just adds nothing. The record order is also the order in which addExtraOutputEdges
// handles them.
std::vector<ExtraOutput> collectExtraOutputs (const S::AppState& state, const S::TrackState& t)
{
    ExtraOutputCollector c{state, nodeIdForTrack (t), {}};
    if (t.beatsEngineState.isObject())
        if (const auto* rows = t.beatsEngineState.getProperty (Virodad::RoutingKeys::drumOutputTargets(), {}).getArray())
        {
            // Row names come from the kit by the same index. With a kit shorter than the row list,
            // or none, the later rows are labelled by number.
            const auto* kit = t.beatsEngineState.getProperty (Virodad::RoutingKeys::drumTracks(), {}).getArray();
            for (int i = 0; i < rows->size(); ++i)
            {
                const auto name = kit != nullptr && i < kit->size() ? (*kit)[i].getProperty (Virodad::RoutingKeys::name(), {}).toString()
                                                                    : juce::String();
                if (const auto* ids = (*rows)[i].getArray())
                    for (const auto& v : *ids)
                        c.add (ExtraOutputKind::DrumRow, toId (v), i, -1, name, true);
            }
        }
    // Voices and groups share one kind, so a voice and a group sent to the same node end up in one
    // record.
    if (t.internalInstrumentState.isObject())
    {
        c.addLists (t.internalInstrumentState.getProperty (Virodad::RoutingKeys::voiceOutputTargets(), {}), Virodad::drumVoiceName);
        c.addLists (t.internalInstrumentState.getProperty (Virodad::RoutingKeys::groupOutputTargets(), {}), [] (int) { return juce::String(); });
    }
    for (size_t i = 0; i < t.instrumentAuxOutputTargets.size(); ++i)
        for (auto id : t.instrumentAuxOutputTargets[i])
            c.add (ExtraOutputKind::Aux, id, (int)i, -1, {}, true);
    for (size_t slot = 0; slot < t.effects.size(); ++slot)
    {
        const auto& fx = t.effects[slot];
        if (!fx.isInternal || fx.internalPluginId != "audio_router" || !fx.internalState.isObject())
            continue;
        // Outputs of other scenes are still collected but marked not enabled, which dims their
        // wire. If one output of the active scene goes to the same target, the merged wire stays
        // bright.
        const int activeScene = (int)fx.internalState.getProperty (Virodad::RoutingKeys::activeScene(), 0);
        if (const auto* outputs = fx.internalState.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray())
            for (int j = 0; j < outputs->size(); ++j)
            {
                const auto& o = (*outputs)[j];
                if (!o.isObject() || !(bool)o.getProperty (Virodad::RoutingKeys::enabled(), true))
                    continue;
                const auto id = toId (o.getProperty (Virodad::RoutingKeys::targetId(), -1));
                // Drops unset targets, and the master and hardware outputs too: a router wire can
                // end only at a track or bus.
                if (id <= 0)
                    continue;
                c.add (ExtraOutputKind::AudioRouter, id, j, (int)slot, {}, (int)o.getProperty (Virodad::RoutingKeys::scene(), 0) == activeScene);
            }
    }
    // The records are a member of a local, not a local themselves, so without the move they would
    // be copied.
    return std::move (c.records);
}

// Makes one edge per enabled output without merging, so two outputs to the same track give two
// wires, which computeParallelEdgeSlots then spreads.
void addMidiRouterEdges (Snapshot& snap, const S::AppState& state, const S::TrackState& t)
{
    const auto node = nodeIdForTrack (t);
    for (size_t slot = 0; slot < t.midiEffects.size(); ++slot)
    {
        const auto& m = t.midiEffects[slot];
        if (m.internalPluginId != "midi_router" || m.bypass)
            continue;
        const auto* outputs = m.state.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray();
        if (outputs == nullptr)
            continue;
        for (const auto& o : *outputs)
        {
            const auto targetId = o.getProperty (Virodad::RoutingKeys::targetId(), {}).toString();
            if (!(bool)o.getProperty (Virodad::RoutingKeys::enabled(), true) || targetId.isEmpty())
                continue;
            Edge e;
            e.source = node;
            e.type = EdgeType::midi;
            e.role = EdgeRole::midiRouter;
            e.sourceTrackId = t.trackId;
            e.slotIndex = (int)slot;
            // A remap below 1 means the channel is left alone, and the label then names no
            // channel.
            const int remap = (int)o.getProperty ("remapChannel", 0);
            e.label = remap >= 1 ? "Router ch " + juce::String (remap) : juce::String ("Router");
            if ((int)o.getProperty ("type", 0) == 1)
            {
                // The device node is requested before the edge is added, so that the edge has an
                // end. Its id is the midi-out: prefix plus the device id.
                snap.ensureMidiOutputNode (targetId, o.getProperty ("targetName", {}).toString());
                e.target = "midi-out:" + targetId;
                e.midiDeviceId = targetId;
                e.dimmed = t.mute;
            }
            else
            {
                // Here the target is a track uid held as a string, not a numeric trackId. A uid
                // that matches no track, or the track itself, draws nothing.
                const auto* target = state.findTrackByUid (targetId);
                if (target == nullptr || nodeIdForTrack (*target) == node)
                    continue;
                e.target = nodeIdForTrack (*target);
                e.targetTrackId = target->trackId;
                e.midiTargetUid = targetId;
                e.dimmed = t.mute || target->mute;
            }
            snap.addEdgeIfResolved (std::move (e));
        }
    }
}

// Handles the pattern output of a drum track, which has at most one target. Device and track
// targets are treated as in addMidiRouterEdges, except that the channel is shown for devices only.
void addBeatsMidiOutEdge (Snapshot& snap, const S::AppState& state, const S::TrackState& t)
{
    if (t.type != S::TrackState::Type::Drums)
        return;
    const auto out = readBeatsMidiOutTarget (t.beatsEngineState);
    if (!out.isSet())
        return;
    const auto node = nodeIdForTrack (t);
    Edge e;
    e.source = node;
    e.type = EdgeType::midi;
    e.role = EdgeRole::beatsMidiOut;
    e.sourceTrackId = t.trackId;
    if (out.kind == BeatsMidiOutTarget::device)
    {
        snap.ensureMidiOutputNode (out.targetId, out.targetName);
        e.target = "midi-out:" + out.targetId;
        e.midiDeviceId = out.targetId;
        e.label = "Pattern ch " + juce::String (out.channel);
        e.dimmed = t.mute;
    }
    else
    {
        const auto* target = state.findTrackByUid (out.targetId);
        if (target == nullptr || nodeIdForTrack (*target) == node)
            return;
        e.target = nodeIdForTrack (*target);
        e.targetTrackId = target->trackId;
        e.midiTargetUid = out.targetId;
        e.label = "Pattern";
        // A MIDI wire between tracks dims when either end is muted.
        e.dimmed = t.mute || target->mute;
    }
    snap.addEdgeIfResolved (std::move (e));
}

// Draws one edge per collected record, except where an aux output can join a main edge. It must
// run after the track's addMainOutputEdges, or that edge would not be found and a second wire
// would appear.
void addExtraOutputEdges (Snapshot& snap, const S::AppState& state, const S::TrackState& t)
{
    const auto node = nodeIdForTrack (t);
    for (const auto& r : collectExtraOutputs (state, t))
    {
        if (r.kind == ExtraOutputKind::Aux)
        {
            // Source and target must both match, so an aux output to a different node still gets
            // its own wire. A main edge at 50% joined by aux index 0 ends up labelled Main 50%,
            // Output 2.
            auto main = std::find_if (snap.edges.begin(), snap.edges.end(), [&] (const Edge& e) {
                return e.role == EdgeRole::mainOutput && e.source == node && e.target == r.targetNodeId;
            });
            if (main != snap.edges.end())
            {
                // One list: "Main" (with the send level's label) and then the aux labels, so
                // two aux outputs read "Main, Output 2 +1" like any collected label.
                main->auxBusIndices = r.indices;
                juce::StringArray texts;
                texts.add (main->label.isEmpty() ? juce::String ("Main") : "Main " + main->label);
                texts.addArray (r.labels);
                main->label = joinLabels (texts);
                continue;
            }
        }
        Edge e;
        e.source = node;
        e.target = r.targetNodeId;
        e.label = joinLabels (r.labels);
        e.type = EdgeType::audio;
        // r.enabled is false only when the record's outputs all belong to inactive router scenes;
        // the other kinds are collected as enabled.
        e.dimmed = t.mute || !r.enabled;
        e.role = roleOf (r.kind);
        e.sourceTrackId = t.trackId;
        // Set only when the id belongs to an existing track; outputTargetId keeps the raw value in
        // every case.
        e.targetTrackId = r.targetId > 0 && state.findTrackIndex (r.targetId) >= 0 ? r.targetId : 0;
        e.outputTargetId = r.targetId;
        if (r.kind == ExtraOutputKind::AudioRouter)
            e.slotIndex = r.slotIndex;
        if (r.kind == ExtraOutputKind::Aux)
        {
            e.auxBusIndex = r.indices.empty() ? -1 : r.indices.front();
            e.auxBusIndices = r.indices;
        }
        snap.addEdgeIfResolved (std::move (e));
    }
}

// Passes on each effect slot without looking at its source, and leaves it to addSidechainEdge to
// decide what becomes an edge. Slot -1 stands for the instrument's own key input, so it can't be
// mistaken for an effect.
void addSidechainEdges (Snapshot& snap, const S::AppState& state)
{
    for (const auto& t : state.tracks)
    {
        const auto node = nodeIdForTrack (t);
        for (size_t slot = 0; slot < t.effects.size(); ++slot)
            snap.addSidechainEdge (t.effects[slot].sidechainSourceTrackId, t.effects[slot].sidechainInputName, node,
                                   t.mute, t.trackId, (int)slot);
        snap.addSidechainEdge (t.instrumentSidechainSourceTrackId, t.instrumentSidechainInputName, node, t.mute,
                               t.trackId, -1);
    }
    // The master has no track, so its edges carry trackId 0 and are not dimmed.
    const auto& master = state.project.masterEffects;
    for (size_t slot = 0; slot < master.size(); ++slot)
        snap.addSidechainEdge (master[slot].sidechainSourceTrackId, master[slot].sidechainInputName, "master", false, 0,
                               (int)slot);
}

// Node order counts as well: computeLayout stacks tracks and outputs in the order they are added
// here.
Snapshot buildRoutingSnapshot (const S::AppState& state, const BuildInputs& inputs)
{
    Snapshot snap;
    // The 4 covers the two inputs, the master and a master channel missing from the list. MIDI
    // device nodes come on top and may make the vector grow.
    snap.nodes.reserve (inputs.hardwareOutputs.size() + state.tracks.size() + 4);
    snap.edges.reserve (3 * state.tracks.size() + 4);
    addFixedNode (snap, "midi-in", "MIDI Inputs", "Keyboard and controllers", NodeKind::midiInput);
    addFixedNode (snap, "audio-in", "Audio Inputs", "Interface input channels", NodeKind::audioInput);
    for (const auto& t : state.tracks)
        snap.nodes.push_back (trackNode (state, t, inputs));
    addFixedNode (snap, "master", "Master", "Main mix bus", NodeKind::master);
    // Relies on the master being the node added last, so no node may be added between these two
    // lines.
    snap.nodes.back().customColor = state.project.masterBusColor;
    addHardwareNodes (snap, inputs);

    for (const auto& t : state.tracks)
    {
        const auto node = nodeIdForTrack (t);
        addInputEdges (snap, t, node);
        addMidiRouterEdges (snap, state, t);
        addBeatsMidiOutEdge (snap, state, t);
        addMainOutputEdges (snap, state, t, node);
    }
    // Runs as a second loop, after main edges exist for all tracks, so that aux outputs can merge
    // into them.
    for (const auto& t : state.tracks)
        addExtraOutputEdges (snap, state, t);
    addSidechainEdges (snap, state);

    // An existing sidechain outweighs what hasKeyInput said, so a key wire does not end at a node
    // marked as having no key input. The master is left as it is.
    for (const auto& e : snap.edges)
        if (e.type == EdgeType::sidechain)
            for (auto& n : snap.nodes)
                if (n.id == e.target && (n.kind == NodeKind::track || n.kind == NodeKind::bus))
                    n.hasSidechainInput = true;

    Edge out;
    out.source = "master";
    // Built from the same channel as the node in addHardwareNodes, so the two ids match.
    out.target = "hw:" + juce::String (inputs.masterOutputChannel);
    out.type = EdgeType::audio;
    out.role = EdgeRole::masterOutput;
    // A negative channel has no hardware target id, so 0 is stored for it.
    out.outputTargetId = inputs.masterOutputChannel < 0 ? 0 : hardwareOutputTargetId (inputs.masterOutputChannel);
    snap.addEdgeIfResolved (std::move (out));
    return snap;
}
} // namespace Virodad::RoutingGraph
