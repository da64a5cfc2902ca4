#pragma once

// The root reducer: one pure function from a state and an action to the new
// state, and the finishing steps that its cases share.

#include "store/ActionFwd.h"
#include "store/AppState.h"

#include <vector>

namespace VirodadStore
{
// Runs the case of the held alternative. Never modifies its arguments and never
// calls the store; a case that cannot apply returns the state unchanged.
// Throws std::bad_variant_access for a valueless action.
AppState reduce (const AppState& state, const Action& action);

// The state with the given project part, marked dirty.
AppState withProject (const AppState& state, ProjectState project);

// The state with the track at trackIndex replaced and marked dirty; an index
// outside the track list gives an unchanged copy.
AppState withTrack (const AppState& state, int trackIndex, TrackState track);

// The state with this clip selection (order and repeats kept) and every clip's
// selected flag matching it. isDirty is not touched.
AppState withSelectedContents (const AppState& state, const std::vector<juce::int64>& contentIds);
} // namespace VirodadStore
