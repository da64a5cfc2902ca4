/*
 * Fills the phase rows of a windowed-sinc filter widened by the playback step, so that readStereo
 * only has to blend two neighbouring rows; a repeated step returns at once.
 */
#include "engine/beats/DrumStepKernel.h"

#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <cmath>

void DrumStepKernel::prepare (double step) noexcept
{
    const double s = std::clamp (step, 1.0, 8.0);
    if (s == builtFor)
        return;
    builtFor = s;
    // Taps j around frame n reach position n + f (f in 0..1) within 8 s.
    const double radius = 8.0 * s;
    first = (int)std::ceil (-radius);
    const int last = (int)std::floor (radius) + 1;
    // A step of 1 spans offsets -8 to 9, which is 18 taps, rounded up to 20.
    taps = std::min ((last - first + 1 + 3) / 4 * 4, maxTaps);
    const double scale = 256.0 / s;
    const auto& kernel = SampleInterpolation::wideKernel;
    for (int p = 0; p <= phases; ++p)
    {
        float* row = weights.data() + p * maxTaps;
        const double f = (double)p / phases;
        double total = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            const double d = scale * std::abs ((double)(first + j) - f);
            const auto i = (int)d;
            const double w = i > 2048 ? 0.0 : kernel[(size_t)i] + (kernel[(size_t)(i + 1)] - kernel[(size_t)i]) * (d - i);
            row[j] = (float)w;
            total += w;
        }
        // Scales the row to a sum of 1, so a constant signal keeps its level.
        for (int j = 0; j < taps; ++j)
            row[j] = total == 0.0 ? 0.0f : (float)(row[j] / total);
    }
}
