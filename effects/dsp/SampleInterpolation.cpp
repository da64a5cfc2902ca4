/*
 * Reads audio at fractional positions with a Kaiser-windowed sinc, using tables filled during
 * static initialisation and only read afterwards. Steps up to 1 blend two neighbouring rows of
 * ready weights from the polyphase table. Larger steps use the finely sampled wide kernel,
 * stretched with the step to damp frequencies that would alias. Taps past either end of the buffer
 * repeat the edge sample.
 */
#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <cmath>

namespace SampleInterpolation
{
namespace
{
constexpr double pi = 3.14159265358979323846;

PolyphaseTable makePolyphaseTable() noexcept
{
    PolyphaseTable t;
    t.build();
    return t;
}

std::array<float, wideKernelSize> makeWideKernel() noexcept
{
    std::array<float, wideKernelSize> k{};
    const double i0 = besselI0 (kaiserBeta);
    // Entry i is the kernel at i / 256 zero crossings from its centre; readers scale distances by
    // 256 to match.
    for (int i = 0; i < wideKernelSize; ++i)
        k[(size_t)i] = (float)kaiserSinc (i * 0.00390625, halfWidth, i0);
    return k;
}

inline float sampleAt (const float* samples, int count, int i) noexcept
{
    return samples[std::clamp (i, 0, count - 1)];
}
} // namespace

// Power series in which each term is the one before times (x / 2k) squared. For x = 2 the terms
// are 1, 1, 0.25, 0.028 and so on, about 2.28 in total.
double besselI0 (double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 39; ++k)
    {
        const double q = x / (2.0 * k);
        term *= q * q;
        sum += term;
        if (term < sum * 1e-18)
            break;
    }
    return sum;
}

// i0Beta must be besselI0 (kaiserBeta), worked out once by the caller; it scales the window to 1
// at x = 0. The width test comes before the square root, which would otherwise get a negative
// argument.
double kaiserSinc (double x, double halfWidthZeroCrossings, double i0Beta) noexcept
{
    const double s = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
    const double r = x / halfWidthZeroCrossings;
    if (std::abs (r) >= 1.0)
        return 0.0;
    return besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / i0Beta * s;
}

void PolyphaseTable::build() noexcept
{
    for (auto& row : rows)
        row.fill (0.0f);

    const double i0 = besselI0 (kaiserBeta);
    // Runs to phases inclusive, so that row r + 1 exists for every r a reader picks.
    for (int r = 0; r <= phases; ++r)
    {
        const double b = r * 0.0078125;
        double sum = 0.0;
        auto& row = rows[(size_t)r];
        for (int k = 0; k < taps; ++k)
        {
            // Tap 7 is the sample at or before the position. At b = 0.5 taps 7 and 8 lie at -0.5
            // and 0.5 and weigh the same.
            const double w = kaiserSinc ((k - 7) - b, halfWidth, i0);
            row[(size_t)k] = (float)w;
            sum += w;
        }
        // Unit gain at DC for every phase.
        if (std::abs (sum) > 1e-12)
        {
            const float g = (float)(1.0 / sum);
            for (auto& w : row)
                w *= g;
        }
    }
}

const PolyphaseTable polyphaseTable = makePolyphaseTable();
const std::array<float, wideKernelSize> wideKernel = makeWideKernel();

float interpolatePolyphase (const float* samples, int count, int n, float frac) noexcept
{
    if (samples == nullptr || count <= 0)
        return 0.0f;
    if (frac == 0.0f)
        return sampleAt (samples, count, n);

    const float p = frac * (float)phases;
    // With 128 phases, frac 0.3 gives p = 38.4: row 38 moved 0.4 of the way to row 39. A frac that
    // was rounded up to 1 reaches the last row through t = 1, not through an index past the table.
    const int r = std::min ((int)p, phases - 1);
    const float t = p - (float)r;
    const auto& a = polyphaseTable.rows[(size_t)r];
    const auto& b = polyphaseTable.rows[(size_t)(r + 1)];

    float sum = 0.0f;
    if (n - 7 >= 0 && n + 9 <= count)
    {
        const float* s = samples + (n - 7);
        for (int k = 0; k < taps; ++k)
            sum += s[k] * (a[(size_t)k] + (b[(size_t)k] - a[(size_t)k]) * t);
    }
    else
    {
        for (int k = 0; k < taps; ++k)
            sum += sampleAt (samples, count, n - 7 + k) * (a[(size_t)k] + (b[(size_t)k] - a[(size_t)k]) * t);
    }
    return sum;
}

float readAt (const float* samples, int count, double position, double step) noexcept
{
    if (samples == nullptr || count <= 0)
        return 0.0f;

    const double pos = std::clamp (std::isfinite (position) ? position : 0.0, 0.0, (double)(count - 1));
    if (!(step > 1.0))
    {
        const double whole = std::trunc (pos);
        return interpolatePolyphase (samples, count, (int)whole, (float)(pos - whole));
    }

    // At step 2 the kernel spans 16 samples each side, and neighbouring samples are 128 table
    // entries apart. The cap of 8 limits a read to about 129 samples.
    const double s = std::min (step, 8.0);
    const double scale = 256.0 / s;
    double sum = 0.0;
    double total = 0.0;
    for (auto k = (int64_t)std::ceil (pos - 8.0 * s), last = (int64_t)std::floor (pos + 8.0 * s); k <= last; ++k)
    {
        const double d = scale * std::abs ((double)k - pos);
        const auto i = (int)d;
        // Rounding can push an outer tap just past the kernel's end. Entry i + 1 is read below, so
        // the table needs at least 2050 entries.
        if (i > 2048)
            continue;
        const double w = wideKernel[(size_t)i] + (wideKernel[(size_t)(i + 1)] - wideKernel[(size_t)i]) * (d - i);
        sum += samples[std::clamp<int64_t> (k, 0, count - 1)] * w;
        total += w;
    }
    return total == 0.0 ? 0.0f : (float)(sum / total);
}

void readAtStereo (const float* left, const float* right, int count, double position, double step, float& outLeft,
                   float& outRight) noexcept
{
    // This clamp runs before count is checked, so its upper bound is held at 0 or more.
    const double pos = std::clamp (std::isfinite (position) ? position : 0.0, 0.0, (double)std::max (count - 1, 0));
    if (left == nullptr || right == nullptr || count <= 0 || !(step > 1.0))
    {
        outLeft = readAt (left, count, pos, step);
        outRight = readAt (right, count, pos, step);
        return;
    }
    const double s = std::min (step, 8.0);
    const double scale = 256.0 / s;
    double sumLeft = 0.0, sumRight = 0.0, total = 0.0;
    // Same sum as in readAt, but each weight is worked out once and used for both channels.
    for (auto k = (int64_t)std::ceil (pos - 8.0 * s), last = (int64_t)std::floor (pos + 8.0 * s); k <= last; ++k)
    {
        const double d = scale * std::abs ((double)k - pos);
        const auto i = (int)d;
        if (i > 2048)
            continue;
        const double w = wideKernel[(size_t)i] + (wideKernel[(size_t)(i + 1)] - wideKernel[(size_t)i]) * (d - i);
        const auto at = (size_t)std::clamp<int64_t> (k, 0, count - 1);
        sumLeft += left[at] * w;
        sumRight += right[at] * w;
        total += w;
    }
    outLeft = total == 0.0 ? 0.0f : (float)(sumLeft / total);
    outRight = total == 0.0 ? 0.0f : (float)(sumRight / total);
}
} // namespace SampleInterpolation

namespace Virodad
{
float interpolateSample (const float* samples, int length, double position, double ratio) noexcept
{
    // Must come before the clamp, whose upper bound would otherwise fall below 0. An infinite
    // position becomes the nearest end here, whereas readAt alone would take it as 0.
    if (length <= 0)
        return 0.0f;

    return SampleInterpolation::readAt (samples, length, std::clamp (position, 0.0, (double)(length - 1)), ratio);
}
} // namespace Virodad
