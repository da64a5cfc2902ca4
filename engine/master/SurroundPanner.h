#pragma once

#include "engine/master/MasterLayoutTable.h"

#include <array>
#include <cstdint>

namespace Virodad
{
// Per-speaker gains of a track's left and right signals on a master layout.
struct SurroundPanGains
{
    std::array<float, maxMasterChannels> leftGains{};
    std::array<float, maxMasterChannels> rightGains{};
    int32_t channelCount = 2;
    bool passthrough = false; // neutral position: left to channel 0, right to channel 1 unchanged
};

// The speaker triangles of a layout with height, for vector-base panning.
struct VbapTriangleTable
{
    struct Triangle
    {
        std::array<int32_t, 3> channels{};
        std::array<float, 9> inverse{}; // one row of three weights per speaker
    };

    std::array<Triangle, 32> triangles{};
    int32_t count = 0;
};

// Places the track's two signals `width` degrees apart around the azimuth:
// pairwise between ear-level speakers, or across speaker triangles where the
// layout has height. Audio thread; allocates nothing.
SurroundPanGains computeSurroundPanGains (int32_t layoutId, float azimuth, float elevation, float width,
                                          float lfe) noexcept;

// The gains of one virtual source, added into `gains`.
void panDirectionGains (std::array<float, maxMasterChannels>& gains, int32_t layoutId, float azimuth,
                        float elevation) noexcept;

VbapTriangleTable buildVbapTriangles (const MasterLayoutInfo& row) noexcept;

// Builds the shared triangle tables; called once on the message thread so the
// audio thread never pays for the first use.
void prepareVbapTables() noexcept;

float wrapDegrees (float degrees) noexcept;
} // namespace Virodad
