#include "widgets/VolumeTaper.h"

#include <algorithm>
#include <array>

namespace Virodad::VolumeTaper
{
namespace
{
struct Breakpoint
{
    float u; // position / skew point
    float f; // fraction of minDb
};

constexpr std::array<Breakpoint, 6> table{
    {{1.0f, 0.0f}, {0.65f, 0.14f}, {0.40f, 0.28f}, {0.20f, 0.51f}, {0.075f, 0.80f}, {0.0f, 1.0f}}};

float kneeFor (float maxDb)
{
    return maxDb > 0.0f ? skewPoint : 1.0f;
}
} // namespace

float positionToDb (float position, float minDb, float maxDb)
{
    const float p = std::clamp (position, 0.0f, 1.0f);
    const float k = kneeFor (maxDb);
    if (p >= k)
        return k >= 1.0f ? maxDb : (p - k) * maxDb / (1.0f - k);

    const float u = p <= 0.0f ? 0.0f : p / k;
    for (size_t i = 1; i < table.size(); ++i)
    {
        if (u < table[i].u)
            continue;
        const auto& a = table[i - 1];
        const auto& b = table[i];
        const float span = a.u - b.u;
        const float t = span > 0.0f ? (a.u - u) / span : 1.0f;
        return minDb * (a.f + t * (b.f - a.f));
    }
    return minDb;
}

float dbToPosition (float db, float minDb, float maxDb)
{
    const float k = kneeFor (maxDb);
    if (db >= 0.0f)
        return k >= 1.0f ? 1.0f : std::clamp ((1.0f - k) * db / maxDb + k, k, 1.0f);

    const float g = minDb < 0.0f ? std::max (minDb, db) / minDb : 1.0f;
    for (size_t i = 1; i < table.size(); ++i)
    {
        if (g > table[i].f)
            continue;
        const auto& a = table[i - 1];
        const auto& b = table[i];
        const float span = b.f - a.f;
        const float t = span > 0.0f ? (g - a.f) / span : 0.0f;
        return k * (a.u + t * (b.u - a.u));
    }
    return 0.0f;
}
} // namespace Virodad::VolumeTaper
