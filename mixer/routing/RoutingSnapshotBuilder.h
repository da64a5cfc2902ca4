#pragma once

#include "mixer/routing/RoutingGraph.h"

#include <functional>
#include <utility>

namespace VirodadStore
{
struct AppState;
struct TrackState;
} // namespace VirodadStore

namespace Virodad::RoutingGraph
{
// What the snapshot needs beside the state: the engine's hardware output
// channels, the channel the master plays to, and whether a track takes a key.
struct BuildInputs
{
    std::vector<std::pair<int, juce::String>> hardwareOutputs; // channel, name
    int masterOutputChannel = 0;
    // Empty: every track counts as taking a key.
    std::function<bool (const VirodadStore::TrackState&)> hasKeyInput;
};

// Pure: the graph of the given state. Message thread or any thread that owns the state.
Snapshot buildRoutingSnapshot (const VirodadStore::AppState& state, const BuildInputs& inputs);

// The node of a track or bus: "track:" or "bus:" and its index.
juce::String nodeIdForTrack (const VirodadStore::TrackState& track);
// The node an output target id names: "master", "hw:" + channel, or the
// track's node; empty for -1 or a track id nobody has.
juce::String nodeIdForOutputTarget (const VirodadStore::AppState& state, juce::int64 targetId);

// A track's outputs besides its main output, gathered per kind and target node.
enum class ExtraOutputKind : std::int32_t
{
    DrumRow = 0,
    InstrumentPart = 1,
    Aux = 2,
    AudioRouter = 3
};

struct ExtraOutput
{
    ExtraOutputKind kind = ExtraOutputKind::Aux;
    juce::String targetNodeId;
    juce::int64 targetId = 0;
    std::vector<int> indices; // each once, in order of first appearance
    int slotIndex = -1;       // the audio router's effect slot
    juce::StringArray labels; // each once
    bool enabled = false;     // at least one contributing output is active
};

std::vector<ExtraOutput> collectExtraOutputs (const VirodadStore::AppState& state, const VirodadStore::TrackState& track);
// An output's label: its name, else "Row n", "Out n", "Output n + 1" or "Router".
juce::String extraOutputLabel (ExtraOutputKind kind, int index, const juce::String& name);

// The edge builders, in the order the snapshot uses them.
void addMidiRouterEdges (Snapshot& snapshot, const VirodadStore::AppState& state, const VirodadStore::TrackState& track);
void addBeatsMidiOutEdge (Snapshot& snapshot, const VirodadStore::AppState& state, const VirodadStore::TrackState& track);
void addExtraOutputEdges (Snapshot& snapshot, const VirodadStore::AppState& state, const VirodadStore::TrackState& track);
void addSidechainEdges (Snapshot& snapshot, const VirodadStore::AppState& state);

// A send level as the wire shows it: empty near 1, else a rounded percentage.
juce::String sendLevelLabel (float level);
// Two texts joined, more shown as the first two and " +" the rest's count.
juce::String joinLabels (const juce::StringArray& texts);
} // namespace Virodad::RoutingGraph
