/*
 * Holds the rules of the routing graph's plain values: which wires may join a snapshot, which
 * ports a node offers, and how ids, roles and anchor paths turn into text and back. A snapshot is
 * filled nodes first, because the edge methods look up both ends and silently leave out a wire
 * whose end is absent. The names double as a parsing vocabulary: the reverse lookups search the
 * same tables, and the anchor parser accepts only what they and the node id check recognise.
 */
#include "mixer/routing/RoutingGraph.h"

namespace Virodad::RoutingGraph
{
bool Edge::isRemovable() const noexcept
{
    switch (role)
    {
        case EdgeRole::mainOutput:
        case EdgeRole::auxOutput:
        case EdgeRole::midiRouter:
        case EdgeRole::beatsMidiOut: return true;
        // A key into a master effect is set in the master's rack.
        case EdgeRole::sidechain: return targetTrackId != 0;
        default: return false;
    }
}

bool Edge::sameRoute (const Edge& o) const
{
    // Level, label, type, dimming and auxBusIndices are left out, so a wire is still recognised in
    // a later snapshot after a fader move or a mute. Two wires that differ only in auxBusIndices
    // count as one route.
    return role == o.role && source == o.source && target == o.target && sourceTrackId == o.sourceTrackId
           && targetTrackId == o.targetTrackId && outputTargetId == o.outputTargetId && slotIndex == o.slotIndex
           && auxBusIndex == o.auxBusIndex && midiTargetUid == o.midiTargetUid && midiDeviceId == o.midiDeviceId;
}

// The pointer leads into the nodes vector, so adding a node can leave it dangling. With duplicate
// ids the first node is found.
const Node* Snapshot::findNode (const juce::String& id) const
{
    for (const auto& n : nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

void Snapshot::addEdgeIfResolved (Edge edge)
{
    if (findNode (edge.source) != nullptr && findNode (edge.target) != nullptr)
        edges.push_back (std::move (edge));
}

void Snapshot::ensureMidiOutputNode (const juce::String& deviceId, const juce::String& deviceName)
{
    const auto id = "midi-out:" + deviceId;
    if (findNode (id) != nullptr)
        return;
    Node n;
    n.id = id;
    n.label = deviceName.isNotEmpty() ? deviceName : deviceId;
    n.detail = "MIDI output";
    n.kind = NodeKind::midiOutput;
    nodes.push_back (n);
}

void Snapshot::addSidechainEdge (juce::int64 sourceId, const juce::String& inputName, const juce::String& targetNodeId,
                                 bool targetMuted, juce::int64 targetTrackId, int slot)
{
    // A source of 0 stands for no key at all, so nothing is drawn.
    if (sourceId == 0 || targetNodeId.isEmpty())
        return;
    Edge e;
    e.target = targetNodeId;
    e.type = EdgeType::sidechain;
    e.role = EdgeRole::sidechain;
    e.targetTrackId = targetTrackId;
    e.slotIndex = slot;
    e.dimmed = targetMuted;
    // The lower limit stops one short of firstHardwareOutputId (-1000000), which keeps input ids
    // and hardware output targets apart. All inputs share the one "audio-in" node, so only the
    // label tells them apart, and sourceTrackId stays 0.
    if (sourceId >= -999999 && sourceId <= -1000)
    {
        e.source = "audio-in";
        e.label = inputName.isNotEmpty() ? inputName : juce::String ("Input");
    }
    else
    {
        const Node* from = nullptr;
        for (const auto& n : nodes)
            if ((n.kind == NodeKind::track || n.kind == NodeKind::bus) && n.trackId == sourceId)
            {
                from = &n;
                break;
            }
        if (from == nullptr)
            return;
        e.source = from->id;
        e.sourceTrackId = sourceId;
        // A key is dimmed when either end is muted; an interface input has no mute of its own, so
        // there only the target counts.
        e.dimmed = targetMuted || from->mute;
    }
    // A track keyed from itself gets no wire.
    if (e.source == e.target)
        return;
    addEdgeIfResolved (std::move (e));
}

std::vector<PortKind> portsOf (const Node& node)
{
    switch (node.kind)
    {
        case NodeKind::track:
        {
            std::vector<PortKind> ports{PortKind::output, PortKind::audioIn};
            // Only these two track types take MIDI; the rest offer audio, plus a key port where
            // something in them can be keyed.
            if (node.trackType == 0 || node.trackType == 2)
                ports.push_back (PortKind::midiIn);
            if (node.hasSidechainInput)
                ports.push_back (PortKind::key);
            return ports;
        }
        case NodeKind::bus:
            if (node.hasSidechainInput)
                return {PortKind::output, PortKind::audioIn, PortKind::key};
            return {PortKind::output, PortKind::audioIn};
        case NodeKind::master: return {PortKind::output, PortKind::audioIn};
        case NodeKind::hardwareOutput: return {PortKind::audioIn};
        case NodeKind::midiOutput: return {PortKind::midiIn};
        case NodeKind::midiInput:
        case NodeKind::audioInput: return {PortKind::output};
    }
    return {};
}

bool hasPort (const Node& node, PortKind kind)
{
    for (auto p : portsOf (node))
        if (p == kind)
            return true;
    return false;
}

juce::int64 outputTargetIdOf (const Node& node)
{
    switch (node.kind)
    {
        case NodeKind::track:
        case NodeKind::bus: return node.trackId;
        case NodeKind::master: return 0;
        case NodeKind::hardwareOutput:
        {
            // A negative pair number reads as pair 0.
            const auto n = node.id.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
            // The inverse of the node id: "hw:3" gives -1000003, the same value as
            // hardwareOutputTargetId (3).
            return firstHardwareOutputId - juce::jmax<juce::int64> (0, n);
        }
        // MIDI outputs and both input nodes cannot receive a track's audio, and -1 is the id for
        // no target.
        default: return -1;
    }
}

bool isValidNodeId (const juce::String& id)
{
    if (id == "master" || id == "midi-in" || id == "audio-in")
        return true;
    if (id.startsWith ("track:") || id.startsWith ("bus:") || id.startsWith ("hw:"))
    {
        // Digits only, so a sign, a space or an empty number is refused: "track:12" passes,
        // "track:-1" does not.
        const auto rest = id.fromFirstOccurrenceOf (":", false, false);
        return rest.isNotEmpty() && rest.containsOnly ("0123456789");
    }
    // The prefix is 9 characters long, so a device id of at least one character has to follow.
    return id.startsWith ("midi-out:") && id.length() > 9;
}

juce::String roleName (EdgeRole role)
{
    // Indexed by the enum's value, so the order here must follow EdgeRole. A new role also needs
    // the limit below and the loop in roleFromName raised. Unlike the other name functions, a
    // value out of range gives "main-output" and not an empty text.
    static const char* const names[] = {"main-output",   "aux-output",     "midi-router",          "midi-input",
                                        "audio-input",   "sidechain",      "master-output",        "beats-drum-row",
                                        "beats-midi-out", "instrument-part-output", "audio-router-output"};
    const auto i = (int)role;
    return i >= 0 && i <= 10 ? names[i] : "main-output";
}

juce::String kindName (NodeKind kind)
{
    static const char* const names[] = {"midi-input", "audio-input", "track", "bus", "master", "hardware-output",
                                        "midi-output"};
    const auto i = (int)kind;
    return i >= 0 && i <= 6 ? names[i] : "";
}

juce::String portName (PortKind kind)
{
    static const char* const names[] = {"output", "audio-in", "midi-in", "key"};
    const auto i = (int)kind;
    return i >= 0 && i <= 3 ? names[i] : "";
}

juce::String edgeTypeName (EdgeType type)
{
    static const char* const names[] = {"midi", "audio", "sidechain"};
    const auto i = (int)type;
    return i >= 0 && i <= 2 ? names[i] : "";
}

std::optional<PortKind> portFromName (const juce::String& text)
{
    for (int i = 0; i <= 3; ++i)
        if (portName ((PortKind)i) == text)
            return (PortKind)i;
    return std::nullopt;
}
std::optional<EdgeRole> roleFromName (const juce::String& text)
{
    // Stays within the table, so the fallback name of roleName never takes part in the match.
    for (int i = 0; i <= 10; ++i)
        if (roleName ((EdgeRole)i) == text)
            return (EdgeRole)i;
    return std::nullopt;
}

AnchorPath parseAnchorPath (const juce::String& path)
{
    const auto parts = juce::StringArray::fromTokens (path, "/", "");
    AnchorPath a;
    // Every refused path comes back with valid false and the other fields at their defaults. Since
    // kind 0 also means a node, valid has to be tested first.
    if (parts.size() < 2 || parts[0] != "routing")
        return a;
    const auto& what = parts[1];
    if (what == "add" && parts.size() == 2)
    {
        a.kind = 3;
        a.valid = true;
    }
    else if (what == "node" && parts.size() == 3 && isValidNodeId (parts[2]))
    {
        a.kind = 0;
        a.nodeId = parts[2];
        a.valid = true;
    }
    else if (what == "port" && parts.size() == 4 && isValidNodeId (parts[2]) && portFromName (parts[3]))
    {
        a.kind = 1;
        a.nodeId = parts[2];
        a.portKind = parts[3];
        a.valid = true;
    }
    else if (what == "edge" && (parts.size() == 4 || parts.size() == 5) && isValidNodeId (parts[2])
             && isValidNodeId (parts[3]) && (parts.size() == 4 || roleFromName (parts[4])))
    {
        // "routing/edge/track:1/master/main-output" gives nodeId "track:1", targetId "master" and
        // that role. Without the fifth part the role stays empty, leaving it open which wire
        // between the two nodes is meant; an unknown role refuses the whole path.
        a.kind = 2;
        a.nodeId = parts[2];
        a.targetId = parts[3];
        a.role = parts.size() == 5 ? parts[4] : juce::String();
        a.valid = true;
    }
    return a;
}
} // namespace Virodad::RoutingGraph
