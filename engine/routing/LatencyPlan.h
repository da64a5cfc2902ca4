#pragma once

#include <array>
#include <cstdint>

class Track;

namespace Virodad
{
struct EngineRouting;

// How far each track must be delayed so that every path into the master
// lines up with the slowest one. Rebuilt with every engine graph; a plain
// table that readers copy whole.
struct LatencyPlan
{
    static constexpr int maxTracks = 128;
    static constexpr int32_t maxTrackLatency = 192000;

    std::array<int32_t, maxTracks> ownLatency{};
    std::array<int32_t, maxTracks> downstreamLatency{};
    std::array<int32_t, maxTracks> compensationDelay{};
    int32_t maxPathLatency = 0;
    int32_t referenceLatency = 0; // the master chain's latency on a stereo master, set by the caller
    int32_t mismatchedRouteCount = 0;
    int32_t uncompensatedTargetCount = 0;
    int32_t misalignedExtraRouteCount = 0;

    // Rebuilds everything but `referenceLatency` from the routing (with its
    // render order) and each slot's track latency (0 for empty slots).
    void build (const EngineRouting& routing, const std::array<int32_t, maxTracks>& trackLatencies) noexcept;
};
} // namespace Virodad
