#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

// The routing graph as one immutable value: the nodes (inputs, tracks, buses,
// the master, hardware output pairs, MIDI outputs) and the wires between
// them. Plain values only, built afresh from the state on every change and
// never edited; the canvas, the edit rules and the control commands read it.
namespace Virodad::RoutingGraph
{
enum class NodeKind : std::int32_t
{
    midiInput = 0,
    audioInput = 1,
    track = 2,
    bus = 3,
    master = 4,
    hardwareOutput = 5,
    midiOutput = 6
};

enum class PortKind : std::int32_t
{
    output = 0,
    audioIn = 1,
    midiIn = 2,
    key = 3
};

enum class EdgeType : std::int32_t
{
    midi = 0,
    audio = 1,
    sidechain = 2
};

enum class EdgeRole : std::int32_t
{
    mainOutput = 0,
    auxOutput = 1,
    midiRouter = 2,
    midiInput = 3,
    audioInput = 4,
    sidechain = 5,
    masterOutput = 6,
    beatsDrumRow = 7,
    beatsMidiOut = 8,
    instrumentPartOutput = 9,
    audioRouterOutput = 10
};

// Output target ids: 0 the master, a positive track id, -1 none, and
// hardware pair n as firstHardwareOutputId - n.
constexpr juce::int64 firstHardwareOutputId = -1000000;
constexpr juce::int64 hardwareOutputTargetId (int pair) { return firstHardwareOutputId - pair; }

struct Node
{
    juce::String id;
    juce::String label;
    juce::String detail;
    NodeKind kind = NodeKind::track;
    std::int32_t trackIndex = -1;
    juce::int64 trackId = 0;
    std::int32_t trackType = 0;
    std::int32_t colorIndex = 0;
    juce::String customColor;
    bool selected = false;
    bool mute = false;
    bool solo = false;
    bool armed = false;
    bool monitor = false;
    bool effectChainBypassed = false;
    std::int32_t clipCount = 0;
    std::int32_t midiEffectCount = 0;
    std::int32_t effectCount = 0;
    bool hasSidechainInput = false;

    bool operator== (const Node&) const = default;
};

struct Edge
{
    juce::String source;
    juce::String target;
    juce::String label;
    EdgeType type = EdgeType::audio;
    float level = 1.0f;
    bool dimmed = false;
    EdgeRole role = EdgeRole::mainOutput;
    juce::int64 sourceTrackId = 0;
    juce::int64 targetTrackId = 0;
    juce::int64 outputTargetId = 0;
    std::int32_t slotIndex = -1;
    std::int32_t auxBusIndex = -1;
    std::vector<int> auxBusIndices;
    juce::String midiTargetUid;
    juce::String midiDeviceId;

    // Routes the graph itself may remove; the others are set in their own editors.
    bool isRemovable() const noexcept;
    bool isLevelEditable() const noexcept { return role == EdgeRole::mainOutput && sourceTrackId != 0; }
    // The same route whatever its level, label or activity.
    bool sameRoute (const Edge& other) const;

    bool operator== (const Edge&) const = default;
};

struct Snapshot
{
    std::vector<Node> nodes;
    std::vector<Edge> edges;

    const Node* findNode (const juce::String& id) const;
    // Appends the edge only when both its ends are nodes of this snapshot.
    void addEdgeIfResolved (Edge edge);
    // The "midi-out:" node of a device, appended once.
    void ensureMidiOutputNode (const juce::String& deviceId, const juce::String& deviceName);
    // A key from a track (positive id) or an interface input (-999999..-1000)
    // into a track's slot, its instrument (slot -1) or the master ("master").
    void addSidechainEdge (juce::int64 sourceId, const juce::String& inputName, const juce::String& targetNodeId,
                           bool targetMuted, juce::int64 targetTrackId, int slot);
    bool operator== (const Snapshot&) const = default;
};

std::vector<PortKind> portsOf (const Node& node);
bool hasPort (const Node& node, PortKind kind);
juce::int64 outputTargetIdOf (const Node& node);
bool isValidNodeId (const juce::String& id);
juce::String roleName (EdgeRole role);
juce::String kindName (NodeKind kind);
juce::String portName (PortKind kind);
juce::String edgeTypeName (EdgeType type);
std::optional<PortKind> portFromName (const juce::String& text);
std::optional<EdgeRole> roleFromName (const juce::String& text);

// A parsed path to an element of the routing view, for synthetic gestures.
struct AnchorPath
{
    bool valid = false;
    std::int32_t kind = 0; // 0 node, 1 port, 2 edge, 3 "Add track"
    juce::String nodeId, targetId, portKind, role;
};
AnchorPath parseAnchorPath (const juce::String& path);
} // namespace Virodad::RoutingGraph
