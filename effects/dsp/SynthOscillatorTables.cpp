/*
 * Fills two constant tables by running their builders once each during static initialisation. One
 * builder sums sine partials to find safe levels for the drawbar rows; the other steps shift
 * registers through a period to find their mean and gain.
 */
#include "effects/dsp/SynthOscillatorTables.h"

#include <algorithm>
#include <cmath>

namespace SynthOscillatorTables
{
void buildDrawbarRegistrations (SynthDrawbarTable& table) noexcept
{
    for (auto& row : table)
        row.fill (0.0);
    constexpr double twoPi = 6.283185307179586;
    for (size_t r = 0; r < table.size(); ++r)
    {
        std::array<double, 9> a{};
        double meanSquare = 0.0;
        for (size_t k = 0; k < a.size(); ++k)
        {
            // Amplitude follows the square of the setting: 6 becomes 0.75, then 0.5625.
            const double setting = drawbarSettings[r][k] * 0.125;
            a[k] = setting * setting;
            meanSquare += 0.5 * a[k] * a[k];
        }
        double peak = 0.0;
        // All partials are whole multiples of the lowest frequency, so one cycle of it in 1024
        // points covers the whole waveform.
        for (int j = 0; j < 1024; ++j)
        {
            double sum = 0.0;
            for (size_t k = 0; k < a.size(); ++k)
                sum += a[k] * std::sin (j * twoPi / 1024.0 * drawbarPartials[k]);
            peak = std::max (peak, std::abs (sum));
        }
        const double rms = std::sqrt (meanSquare);
        // The tighter limit wins. The first row has a peak near 1.10 and an RMS near 0.73, so the
        // RMS limit sets a factor of about 0.48. A row without sound gets 0.
        const double factor = rms > 1.0e-9 && peak > 1.0e-9 ? std::min (0.9 / peak, 0.35 / rms) : 0.0;
        for (size_t k = 0; k < a.size(); ++k)
            table[r][k] = a[k] * factor;
    }
}

void measureLfsrModes (SynthNoiseBiasTable& table) noexcept
{
    for (size_t m = 0; m < lfsrModes.size(); ++m)
    {
        const auto [width, tap, clock] = lfsrModes[m];
        (void)clock;
        unsigned state = 1;
        int steps = 0, ones = 0;
        // The step cap bounds the loop; a 15-bit register has at most 32767 nonzero states.
        do
        {
            state = (state >> 1) | (((state ^ (state >> tap)) & 1u) << (width - 1));
            ++steps;
            ones += (int)(state & 1u);
        } while (state != 1 && steps < 65536);
        // The 4-bit mode returns to 1 after 15 steps with 8 ones, so its mean is 1/15.
        const double mean = (2.0 * ones - steps) / steps;
        table[m] = mean;
        // A +-1 signal has a mean square of 1, so removing the mean leaves a variance of 1 - mean
        // squared.
        table[5 + m] = std::min (0.9 / (1.0 + std::abs (mean)), 0.6 / std::sqrt (std::max (1.0 - mean * mean, 1.0e-9)));
    }
}

namespace
{
template <typename Table, typename Builder> Table built (Builder build) noexcept
{
    Table t{};
    build (t);
    return t;
}
} // namespace

const SynthDrawbarTable drawbarRegistrations = built<SynthDrawbarTable> (buildDrawbarRegistrations);
const SynthNoiseBiasTable lfsrModeStatistics = built<SynthNoiseBiasTable> (measureLfsrModes);
} // namespace SynthOscillatorTables
