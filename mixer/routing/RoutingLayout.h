#pragma once

#include "mixer/routing/RoutingGraph.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

// Where the routing canvas places nodes, ports and wires, in content pixels:
// columns read as signal flow (inputs, tracks, buses deepest first, master,
// outputs); user-placed nodes override the computed spot. Pure functions.
namespace Virodad::RoutingGraph
{
constexpr int nodeWidth = 168, nodeHeight = 50, rowPitch = 64, firstRowTop = 68, inputColumnX = 18;
constexpr int addTrackButtonHeight = 30, gridCell = 48, headerBandHeight = 66;

// Positions by key: "t:" and the track id for tracks and buses, else the node id.
using NodePositions = std::map<juce::String, juce::Point<int>>;

struct Layout
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> entries;
    std::map<juce::String, juce::Rectangle<int>> boundsById;
    juce::Rectangle<int> addTrackButton;
    int busColumns = 0, busRows = 0;
    int trackCount = 0, outputCount = 0;
};

struct EdgeGeometry
{
    bool valid = false;
    juce::Path path;
    juce::Point<float> start, end;
    bool isSelfLoop = false;
    float sidechainLift = 0.0f;
    float parallelOffset = 0.0f;
};

juce::String positionKeyFor (const Node& node);
// The id of the snapshot's node kept under that key; empty for an empty key or when no node has it.
juce::String nodeIdForPositionKey (const Snapshot& snapshot, const juce::String& key);
Layout computeLayout (const Snapshot& snapshot, const NodePositions& positions);
juce::Rectangle<int> layoutBoundsOf (const Layout& layout, const juce::String& nodeId);
int contentHeight (const Layout& layout);
int gridWidth (const Layout& layout);
juce::Rectangle<int> contentBounds (const Layout& layout);
juce::Point<float> portPosition (juce::Rectangle<int> bounds, const Node& node, PortKind kind);
// (slot, group size) per edge: parallel wires between one pair of ports fan out.
std::vector<std::pair<int, int>> computeParallelEdgeSlots (const Snapshot& snapshot);
inline float parallelOffsetFor (std::pair<int, int> slot)
{
    return ((float)slot.first - (float)(slot.second - 1) * 0.5f) * 16.0f;
}
EdgeGeometry edgeGeometry (const Snapshot& snapshot, const Edge& edge, const Layout& layout, float parallelOffset);
// The same with the end nodes and their rectangles already looked up (null: missing).
EdgeGeometry edgeGeometry (const Edge& edge, const Node* source, const Node* target, juce::Rectangle<int> sourceBounds,
                           juce::Rectangle<int> targetBounds, float parallelOffset);
} // namespace Virodad::RoutingGraph
