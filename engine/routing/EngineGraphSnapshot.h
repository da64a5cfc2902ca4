#pragma once

#include "engine/routing/EngineRouting.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Virodad
{
// Everything the render needs to know about how the track slots are wired:
// routes, render stages, sidechains, the master bus and the latency plan.
// Built on the message thread by the engine's graph publication and never
// changed once published.
struct EngineGraphSnapshot
{
    struct ActiveTrack
    {
        juce::String uid;
        int32_t trackIndex = -1;
    };

    uint64_t generation = 0; // 1 for the first snapshot
    EngineRouting routing;
    std::array<ActiveTrack, EngineRouting::maxTracks> activeTracks{};
    int32_t activeTrackCount = 0;
};
} // namespace Virodad
