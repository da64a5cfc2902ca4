#pragma once

// Repairs the selection references that edits leave behind. The store runs it
// on every state it accepts, so reducer cases never clean selections themselves.

#include "store/AppState.h"

namespace VirodadStore
{
// A copy of the state with selected tracks, selected clips (and their selected
// flags) and selected notes pruned to what exists. isDirty is never touched.
AppState normalizeState (const AppState& state);
// The same repairs made in place on a state the caller gives up.
AppState normalizeState (AppState&& state);
} // namespace VirodadStore
