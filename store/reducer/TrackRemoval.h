#pragma once

// Taking tracks out of the list with everything that refers to them by
// position: their clips, the aliases of those clips, selections and routes.

#include "store/AppState.h"

#include <vector>

namespace VirodadStore
{
// Removes the tracks at the given positions (highest first, no repeats;
// positions outside the list are skipped) and marks the state dirty.
AppState removeTracksAt (const AppState& state, const std::vector<int>& descendingIndices);
} // namespace VirodadStore
