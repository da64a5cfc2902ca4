/*
 * Computes per-track delays by measuring how much latency lies between each track and the output.
 * build() takes own latencies first, then walks the render order backwards to add what lies
 * downstream, then finds the longest path, and only then derives the delays and the mismatch
 * counters. The helpers read the plan while it is still being filled, so these passes cannot be
 * reordered. Sums are kept in 64 bits and clamped to 32 when stored.
 */
#include "engine/routing/LatencyPlan.h"

#include "engine/Track.h"
#include "engine/routing/EngineRouting.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// Latency a signal still meets after leaving through this route, the target's own included. A
// target outside the table counts as 0, like the master.
int64_t routeValue (const LatencyPlan& plan, const EngineRouting::RouteEntry& r) noexcept
{
    switch (r.kind)
    {
        case EngineRouting::toMaster:
            return 0;
        case EngineRouting::toDeviceOutput:
            return -(int64_t)plan.referenceLatency; // a direct output bypasses the master chain
        case EngineRouting::toBusTrack:
        case EngineRouting::toTrack:
            if (r.target >= 0 && r.target < LatencyPlan::maxTracks)
                return (int64_t)plan.ownLatency[(size_t)r.target] + plan.downstreamLatency[(size_t)r.target];
            return 0;
        default:
            return 0;
    }
}

// An empty list yields the lowest int64_t, so callers check the count before they add to the
// result or store it.
int64_t largestRouteValue (const LatencyPlan& plan, const EngineRouting::RouteList& list) noexcept
{
    int64_t best = std::numeric_limits<int64_t>::min();
    for (int i = 0; i < list.count; ++i)
        best = std::max (best, routeValue (plan, list.entries[(size_t)i]));
    return best;
}

int32_t clampToInt (int64_t v) noexcept
{
    return (int32_t)std::clamp<int64_t> (v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
} // namespace

void LatencyPlan::build (const EngineRouting& routing, const std::array<int32_t, maxTracks>& trackLatencies) noexcept
{
    // The reset below would wipe the caller's value, which routeValue() needs for direct outputs.
    const int32_t reference = referenceLatency;
    *this = LatencyPlan{};
    referenceLatency = reference;

    for (int t = 0; t < maxTracks; ++t)
        ownLatency[(size_t)t] = !routing.endpoints[(size_t)t].occupied
                                    ? 0
                                    : std::clamp (trackLatencies[(size_t)t], 0, maxTrackLatency);

    // Downstream first for the tracks that render last, so every target's value is final when read.
    for (int i = routing.renderOrderCount - 1; i >= 0; --i)
    {
        const int t = routing.renderOrder[(size_t)i];
        if (t < 0 || t >= maxTracks)
            continue;
        const auto& list = routing.routeLists[(size_t)t];
        downstreamLatency[(size_t)t] = list.count == 0 ? 0 : clampToInt (largestRouteValue (*this, list));
    }

    std::array<int64_t, maxTracks> extraPath{};
    std::array<bool, maxTracks> extraSeen{};
    for (int e = 0; e < routing.extraSourceCount; ++e)
    {
        const auto& src = routing.extraSources[(size_t)e];
        const int s = src.trackSlot;
        if (s < 0 || s >= maxTracks || src.routes.count == 0)
            continue;
        // An effect slot output has its track's own latency behind it; other kinds of extra source
        // start at 0.
        const int64_t base = src.kind == EngineRouting::effectSlotOutput ? ownLatency[(size_t)s] : 0;
        const int64_t path = base + largestRouteValue (*this, src.routes);
        extraPath[(size_t)s] = extraSeen[(size_t)s] ? std::max (extraPath[(size_t)s], path) : path;
        extraSeen[(size_t)s] = true;
    }

    int64_t longest = 0;
    for (int t = 0; t < maxTracks; ++t)
    {
        // A target's latency is already part of the downstream value of the tracks feeding it.
        if (routing.isRouteTarget (t))
            continue;
        longest = std::max (longest, (int64_t)ownLatency[(size_t)t] + downstreamLatency[(size_t)t]);
        if (extraSeen[(size_t)t])
            longest = std::max (longest, extraPath[(size_t)t]);
    }
    maxPathLatency = clampToInt (longest);

    for (int t = 0; t < maxTracks; ++t)
    {
        // With a longest path of 300, a track with 64 of its own and 100 downstream waits 136. A
        // track with no latency on a direct output, at a reference of 500, has -500 downstream and
        // so waits 500 when the longest path is 0.
        const int64_t d = (int64_t)maxPathLatency - ownLatency[(size_t)t] - downstreamLatency[(size_t)t];
        if (!routing.isRouteTarget (t))
        {
            compensationDelay[(size_t)t] = d > 0 ? clampToInt (d) : 0;
            continue;
        }

        // A bus lines its inputs up itself; any other target cannot be delayed per input.
        bool isBus = false;
        for (int b = 0; b < routing.busTrackCount; ++b)
            isBus = isBus || routing.busTracks[(size_t)b].slot == t;
        if (d != 0 && !isBus)
            ++uncompensatedTargetCount;
    }

    for (int t = 0; t < maxTracks; ++t)
    {
        const auto& list = routing.routeLists[(size_t)t];
        if (list.count < 2)
            continue;
        // A track has a single delay, fitted to its slowest route, so each faster route arrives
        // early and is counted.
        const int64_t best = largestRouteValue (*this, list);
        for (int i = 0; i < list.count; ++i)
            if (routeValue (*this, list.entries[(size_t)i]) < best)
                ++mismatchedRouteCount;
    }

    for (int e = 0; e < routing.extraSourceCount; ++e)
    {
        const auto& src = routing.extraSources[(size_t)e];
        const int s = src.trackSlot;
        if (s < 0 || s >= maxTracks)
            continue;
        const int64_t base = src.kind == EngineRouting::effectSlotOutput ? ownLatency[(size_t)s] : 0;
        // Extra sources get no delay in this table, so a route matches only if its path equals the
        // longest one exactly.
        for (int i = 0; i < src.routes.count; ++i)
            if (base + routeValue (*this, src.routes.entries[(size_t)i]) != maxPathLatency)
                ++misalignedExtraRouteCount;
    }
}
} // namespace Virodad
