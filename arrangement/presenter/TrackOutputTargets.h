#pragma once

// The track ids a track's audio reaches: its output bus targets and the
// outputs of its instrument. Message thread.

#include "store/TrackState.h"

#include <cstdint>
#include <vector>

class Track;

namespace Virodad::Arrangement
{
// Distinct ids in first-seen order; -1 and 0 (the master) are left out.
std::vector<int64_t> collectTrackOutputTargets (const VirodadStore::TrackState& track, const Track* engineTrack);
} // namespace Virodad::Arrangement
