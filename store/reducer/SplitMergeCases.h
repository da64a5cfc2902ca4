#pragma once

// Cases that cut clips into parts and join note clips into one.

#include "store/AppState.h"
#include "store/actions/ClipActions.h"

namespace VirodadStore
{
AppState reduceMergeSelectedClips (const AppState& state, const MergeSelectedClipsAction& action);
AppState reduceSplitSelectedClips (const AppState& state, const SplitSelectedClipsAction& action);
AppState reduceSplitContent (const AppState& state, const SplitContentAction& action);
} // namespace VirodadStore
