#include "effects/dsp/SynthOscillatorTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SynthOscillatorTables;

TEST (SynthOscillatorTables, DrawbarRegistrationsAreLevelNormalised)
{
    // Rows 0 to 3 are held to an RMS of 0.35; the full organ (peak 5.81
    // before scaling) to a peak of 0.9.
    const double expected[5][9] = {
        {0, 0, 0.480196, 0.120049, 0, 0, 0, 0, 0},
        {0.285774, 0.285774, 0.285774, 0, 0, 0, 0, 0, 0},
        {0.270993, 0.270993, 0.270993, 0.152434, 0.038108, 0, 0, 0, 0},
        {0.285774, 0, 0.285774, 0, 0, 0, 0, 0, 0.285774},
        {0.154916, 0.154916, 0.154916, 0.154916, 0.154916, 0.154916, 0.154916, 0.154916, 0.154916},
    };
    for (size_t r = 0; r < 5; ++r)
        for (size_t k = 0; k < 9; ++k)
            EXPECT_NEAR (drawbarRegistrations[r][k], expected[r][k], 1.0e-6) << r << "," << k;

    // Rebuilding in place gives the same table.
    SynthDrawbarTable again;
    for (auto& row : again)
        row.fill (7.0);
    buildDrawbarRegistrations (again);
    EXPECT_EQ (again, drawbarRegistrations);
}

TEST (SynthOscillatorTables, ShiftRegisterMeansAndGains)
{
    // Periods from state 1: 15, 31, 93 (the 15-bit register with tap 6 is not
    // of maximal length), 511, 32767; ones per period 8, 16, 16, 256, 16384.
    const double means[5] = {1.0 / 15.0, 1.0 / 31.0, -61.0 / 93.0, 1.0 / 511.0, 1.0 / 32767.0};
    const double gains[5] = {0.6013378, 0.6003124, 0.5435065, 0.6000011, 0.6000000};
    for (size_t m = 0; m < 5; ++m)
    {
        EXPECT_NEAR (lfsrModeStatistics[m], means[m], 1.0e-12) << m;
        EXPECT_NEAR (lfsrModeStatistics[5 + m], gains[m], 1.0e-7) << m;
    }
    // The short register's offset is limited by the peak rule: 0.9 / (1 + 61/93).
    EXPECT_NEAR (lfsrModeStatistics[7], 0.9 / (1.0 + 61.0 / 93.0), 1.0e-12);
}
