#pragma once

#include "store/AppState.h"

#include <cstdint>

namespace Virodad
{
// Change signatures that gate the state listener's costly rebuilds; only
// their equality matters.

// Tracks, their ids, instruments and device slots (hosted paths, built-in
// ids): what the hosted plug-ins registered for gesture undo depend on.
uint64_t pluginLayoutSignature (const VirodadStore::AppState& state);

// The tempo map and every note clip's placement and notes: what the engine's
// playback notes depend on. Clips of other kinds do not enter it.
uint64_t noteTimingSignature (const VirodadStore::AppState& state);
} // namespace Virodad
