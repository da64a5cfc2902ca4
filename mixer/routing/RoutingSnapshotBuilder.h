#pragma once

#include "mixer/routing/RoutingGraph.h"

#include <functional>
#include <optional>
#include <utility>

namespace VirodadStore
{
struct AppState;
struct TrackState;
} // namespace VirodadStore

namespace Virodad::RoutingGraph
{
// What the snapshot needs beside the state: the engine's hardware output
// pairs, the pair the master plays to, and whether a track takes a key.
struct SnapshotInputs
{
    std::vector<std::pair<int, juce::String>> hardwareOutputs; // pair number, name
    int masterOutputPair = 0;
    // Empty, or no answer: the track counts as taking a key.
    std::function<std::optional<bool> (const VirodadStore::TrackState&)> hasSidechainInput;
};

// Pure: the graph of the given state. Message thread or any thread that owns the state.
Snapshot buildSnapshot (const VirodadStore::AppState& state, const SnapshotInputs& inputs);

// The node of a track or bus: "track:" or "bus:" and its index.
juce::String trackNodeId (const VirodadStore::TrackState& track);

// A send level as the wire shows it: empty near 1, else a rounded percentage.
juce::String sendLevelLabel (float level);
// Two texts joined, more shown as the first two and " +" the rest's count.
juce::String joinLabels (const juce::StringArray& texts);
} // namespace Virodad::RoutingGraph
