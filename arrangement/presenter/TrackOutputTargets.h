#pragma once

// The tracks a track feeds from inside its devices: the drum machine's drum
// outputs, the built-in instrument's voice and group outputs, the hosted
// instrument's auxiliary outputs and the "audio_router" effect's outputs.
// Its ordinary output bus targets are the caller's. Message thread.

#include "Common/DrumRoutingNames.h"
#include "store/TrackState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Virodad::Arrangement
{
struct OutputTargetCollector
{
    const std::unordered_map<int64_t, int>& indexById; // state track id to index
    int ownIndex = -1;
    std::vector<int>& targets; // discovery order, no repeats, never ownIndex

    // Ids missing from the map (-1 and 0 among them) are ignored.
    void add (int64_t trackId);
};

void collectTrackOutputTargets (const VirodadStore::TrackState& track, OutputTargetCollector& collector);
} // namespace Virodad::Arrangement
