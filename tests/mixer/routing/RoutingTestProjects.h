/*
 * Builds an AppState from a list of track records, turns it into a routing snapshot and looks up
 * edges in the result. A test chains track, project and snapshotOf, then hands the snapshot to
 * findEdge.
 */
#pragma once

#include "mixer/routing/RoutingSnapshotBuilder.h"
#include "store/AppState.h"

// Small projects for the routing tests, with track ids unlike their indices.
namespace RoutingTest
{
namespace S = VirodadStore;

inline S::TrackState track (juce::int64 id, int index, S::TrackState::Type type, const juce::String& name = {})
{
    S::TrackState t;
    t.trackId = id;
    t.index = index;
    t.type = type;
    t.name = name;
    t.trackUid = "uid" + juce::String (id);
    return t;
}

// Tracks given in order; indices follow their places.
inline S::AppState project (std::vector<S::TrackState> tracks)
{
    S::AppState state;
    // Overwrites the index a track was made with, so the place in the list decides: the third
    // track gets 2 even if it was built with 7.
    for (size_t i = 0; i < tracks.size(); ++i)
        tracks[i].index = (int)i;
    state.tracks = std::move (tracks);
    return state;
}

inline Virodad::RoutingGraph::Snapshot snapshotOf (const S::AppState& state,
                                                  std::vector<std::pair<int, juce::String>> hardware = {},
                                                  int masterPair = 0)
{
    Virodad::RoutingGraph::BuildInputs inputs;
    inputs.hardwareOutputs = std::move (hardware);
    inputs.masterOutputChannel = masterPair;
    return Virodad::RoutingGraph::buildRoutingSnapshot (state, inputs);
}

// Returns the first match, or null. The pointer aims into the snapshot's own edges, so keep the
// snapshot in a variable while using it.
inline const Virodad::RoutingGraph::Edge* findEdge (const Virodad::RoutingGraph::Snapshot& s, const juce::String& from,
                                                   const juce::String& to, Virodad::RoutingGraph::EdgeRole role)
{
    for (const auto& e : s.edges)
        if (e.source == from && e.target == to && e.role == role)
            return &e;
    return nullptr;
}

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> props)
{
    // The var takes a counted reference, which then owns the object.
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : props)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace RoutingTest
