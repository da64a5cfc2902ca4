#pragma once

#include <array>

// Kaiser-windowed sinc kernel (half width 8, beta 5) and the two read-only
// tables built from it during static initialisation, before any audio runs.
// Any thread may read them afterwards; nothing writes them again.
namespace SampleInterpolation
{
constexpr int phases = 128;
constexpr int taps = 16;
constexpr int wideKernelSize = 2050; // distances 0 .. 8.00390625 at 1/256
constexpr double kaiserBeta = 5.0;
constexpr double halfWidth = 8.0;

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0 (double x) noexcept;

// The kernel at x; `i0Beta` is besselI0 (5), so the window is 1 at the centre.
double kaiserSinc (double x, double halfWidthZeroCrossings, double i0Beta) noexcept;

// Row r weighs the 16 samples n - 7 .. n + 8 for a read position r/128 past
// sample n; each row sums to 1. Row 128 is row 0 moved on by one sample.
struct PolyphaseTable
{
    std::array<std::array<float, taps>, phases + 1> rows{};

    void build() noexcept;
};

extern const PolyphaseTable polyphaseTable;
// The kernel's right half at 1/256 sample steps; the last two entries are 0.
extern const std::array<float, wideKernelSize> wideKernel;

// The sample at n + frac through the 16-tap table (frac 0 .. 1), neighbouring
// phases blended linearly; indices beyond the ends are clamped.
float interpolatePolyphase (const float* samples, int count, int index, float frac) noexcept;

// The sample at `position` for a playback step of `step` source samples per
// output sample; steps above 1 stretch the kernel (up to 8x) into a low-pass.
float readAt (const float* samples, int count, double position, double step) noexcept;

// readAt of two channels of the same length at once: the weights are worked out once for both.
void readAtStereo (const float* left, const float* right, int count, double position, double step, float& outLeft,
                   float& outRight) noexcept;
} // namespace SampleInterpolation

namespace Virodad
{
// The source value at a fractional position, `ratio` source samples per
// output sample; the position is clamped into the source.
float interpolateSample (const float* samples, int length, double position, double ratio) noexcept;
} // namespace Virodad

using SincPolyphaseTable = SampleInterpolation::PolyphaseTable;
using SincKernelTable = std::array<float, SampleInterpolation::wideKernelSize>;
