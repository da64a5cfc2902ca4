/*
 * Works out a tangent per point once, then evaluates one cubic Hermite segment per lookup. build()
 * copies the points, so the caller's arrays may go afterwards; before it has run, a lookup returns
 * 0.
 */
#include "Common/MonotoneCubic.h"

#include <algorithm>
#include <cmath>

void MonotoneCubic::build (const float* x, const float* y, int n) noexcept
{
    count = std::clamp (n, 0, maxPoints);
    tangents.fill (0.0f);
    for (int i = 0; i < count; ++i)
    {
        xs[(size_t)i] = x[i];
        ys[(size_t)i] = y[i];
    }
    if (count <= 1)
        return;
    std::array<float, maxPoints - 1> secant{};
    for (int i = 0; i + 1 < count; ++i)
    {
        const float dx = xs[(size_t)i + 1] - xs[(size_t)i];
        secant[(size_t)i] = dx > 1.0e-6f ? (ys[(size_t)i + 1] - ys[(size_t)i]) / dx : 0.0f;
    }
    tangents[0] = secant[0];
    tangents[(size_t)count - 1] = secant[(size_t)count - 2];
    for (int i = 1; i + 1 < count; ++i)
    {
        // Where the slope changes sign or one side is flat the tangent is 0, which keeps the curve
        // from overshooting a peak or dip.
        const float a = secant[(size_t)i - 1], b = secant[(size_t)i];
        tangents[(size_t)i] = a * b <= 0.0f ? 0.0f : (a + b) * 0.5f;
    }
    for (int i = 0; i + 1 < count; ++i)
    {
        const float s = secant[(size_t)i];
        if (s == 0.0f)
        {
            tangents[(size_t)i] = tangents[(size_t)i + 1] = 0.0f;
            continue;
        }
        const float a = tangents[(size_t)i] / s, b = tangents[(size_t)i + 1] / s;
        const float r = a * a + b * b;
        // Slope ratios outside a circle of radius 3 are scaled back onto it so the segment stays
        // monotone: a = 4, b = 3 gives r = 25, t = 0.6 and ratios 2.4 and 1.8. Shrinking a shared
        // tangent keeps the segment before it inside its own circle.
        if (r > 9.0f)
        {
            const float t = 3.0f / std::sqrt (r);
            tangents[(size_t)i] = t * a * s;
            tangents[(size_t)i + 1] = t * b * s;
        }
    }
}

float MonotoneCubic::operator() (float u) const noexcept
{
    if (count == 0)
        return 0.0f;
    if (u <= xs[0])
        return std::clamp (ys[0], 0.0f, 1.0f);
    if (u >= xs[(size_t)count - 1])
        return std::clamp (ys[(size_t)count - 1], 0.0f, 1.0f);
    size_t j = 0;
    // Falls through to the last segment untested, as the returns above have already taken any u at
    // or beyond the end points.
    while ((int)j + 2 < count && !(xs[j] < u && u <= xs[j + 1]))
        ++j;
    const float h = xs[j + 1] - xs[j];
    const float t = h > 0.0f ? (u - xs[j]) / h : 0.0f;
    const float t2 = t * t, t3 = t2 * t;
    const float value = (2.0f * t3 - 3.0f * t2 + 1.0f) * ys[j] + (t3 - 2.0f * t2 + t) * h * tangents[j] +
                        (-2.0f * t3 + 3.0f * t2) * ys[j + 1] + (t3 - t2) * h * tangents[j + 1];
    return std::clamp (value, 0.0f, 1.0f);
}
