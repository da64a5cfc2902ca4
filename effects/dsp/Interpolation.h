#pragma once

#include <array>

// Four-point Catmull-Rom weights for points y0..y3 at fraction t between y1 and y2.
inline std::array<float, 4> catmullRomWeights (float t) noexcept
{
    const float t2 = t * t, t3 = t2 * t;
    return {-0.5f * t3 + t2 - 0.5f * t, 1.5f * t3 - 2.5f * t2 + 1.0f, -1.5f * t3 + 2.0f * t2 + 0.5f * t,
            0.5f * t3 - 0.5f * t2};
}

inline float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
{
    const auto w = catmullRomWeights (t);
    return y0 * w[0] + y1 * w[1] + y2 * w[2] + y3 * w[3];
}
