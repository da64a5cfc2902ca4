#pragma once

#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// The stretched windowed-sinc read of a drum voice playing faster than its
// file (a step above 1 source frame per output frame), as phase rows of
// weights worked out once per step instead of once per frame: the same
// kernel as SampleInterpolation::readAtStereo, which reads the frames near
// the sample's ends. Audio thread; nothing is allocated.
class DrumStepKernel
{
public:
    static constexpr int phases = 64;
    static constexpr int maxTaps = 136; // 16 x the largest stretch (8), both ends, rounded up to fours

    // Makes the rows for this step unless they are made already; steps above 8 read as 8.
    void prepare (double step) noexcept;
    double preparedStep() const noexcept { return builtFor; }

    // Both channels (of `count` frames) at `position`, for the prepared step.
    // Inline: it runs once per voice and frame.
    void readStereo (const float* left, const float* right, int count, double position, float& outLeft,
                     float& outRight) const noexcept;

private:
    double builtFor = 0.0;
    int taps = 0;  // per phase row, a multiple of 4
    int first = 0; // the first tap's offset from the frame before the position
    // Rows 0..phases, each written up to taps by prepare before any read of it.
    std::array<float, (phases + 1) * maxTaps> weights;
};

namespace DrumStepKernelDetail
{
using Four = float __attribute__ ((vector_size (16)));

inline Four loadFour (const float* p) noexcept
{
    Four v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
} // namespace DrumStepKernelDetail

inline void DrumStepKernel::readStereo (const float* left, const float* right, int count, double position, float& outLeft,
                                 float& outRight) const noexcept
{
    const double whole = std::floor (position);
    const int start = (int)whole + first;
    if (taps == 0 || !(position >= 0.0) || start < 0 || start + taps > count)
    {
        SampleInterpolation::readAtStereo (left, right, count, position, builtFor, outLeft, outRight);
        return;
    }
    const float p = (float)(position - whole) * (float)phases;
    const int i = std::min ((int)p, phases - 1);
    const float t = p - (float)i;
    const float* a = weights.data() + i * maxTaps;
    const float* b = a + maxTaps;
    const float* l = left + start;
    const float* r = right + start;
    using DrumStepKernelDetail::Four;
    using DrumStepKernelDetail::loadFour;
    Four sumLeft{}, sumRight{};
    for (int j = 0; j < taps; j += 4)
    {
        const Four wa = loadFour (a + j);
        const Four w = wa + (loadFour (b + j) - wa) * t;
        sumLeft += loadFour (l + j) * w;
        sumRight += loadFour (r + j) * w;
    }
    outLeft = (sumLeft[0] + sumLeft[1]) + (sumLeft[2] + sumLeft[3]);
    outRight = (sumRight[0] + sumRight[1]) + (sumRight[2] + sumRight[3]);
}
