/*
 * Sweeps each FastMath function over its grid, keeps the largest error seen in a running maximum,
 * and checks that one figure against a bound once the sweep ends.
 */
#include "effects/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The accuracy the saturation stages rely on, measured against the C
// library in double precision over dense grids.
TEST (FastMath, TanhWithinFiveTenthsOfAMillionth)
{
    double worst = 0.0;
    for (long i = -1200000; i <= 1200000; ++i)
    {
        // Computing x from the integer index keeps rounding from piling up over 2.4 million steps;
        // the grid runs from -12 to 12.
        const float x = (float)i * 1.0e-5f;
        worst = std::max (worst, std::abs ((double)FastMath::tanh (x) - std::tanh ((double)x)));
    }
    EXPECT_LT (worst, 5.0e-7);
    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (FastMath::tanh (1.0e6f), 1.0f);
    EXPECT_EQ (FastMath::tanh (-1.0e6f), -1.0f);
    EXPECT_EQ (FastMath::tanh (-0.3f), -FastMath::tanh (0.3f));
}

TEST (FastMath, ExpAndLogWithinThreeTenthsOfAMillionthRelative)
{
    double worstExp = 0.0, worstLog = 0.0;
    // The step grows with |x|, from 1e-4 at 0 to 0.0088 at -87, so it stays well above float
    // spacing. Both ends keep the true result a normal, finite float.
    for (float x = -87.0f; x <= 88.0f; x += 1.0e-4f * (1.0f + std::abs (x)))
    {
        const double e = std::exp ((double)x);
        worstExp = std::max (worstExp, std::abs (FastMath::exp (x) - e) / e);
    }
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0001f)
    {
        const double l = std::log ((double)x);
        // Relative to the result, or absolute near 1 where ln x passes 0.
        worstLog = std::max (worstLog, std::abs (FastMath::log (x) - l) / std::max (1.0, std::abs (l)));
    }
    EXPECT_LT (worstExp, 3.0e-7);
    EXPECT_LT (worstLog, 3.0e-7);
}

TEST (FastMath, SoftPlusWithinTwoMillionthsOfTheExactForm)
{
    double worst = 0.0;
    for (float z = -60.0f; z <= 60.0f; z += 1.0e-4f)
        worst = std::max (worst, std::abs ((double)FastMath::softPlus (z) - std::log1p (std::exp ((double)z))));
    EXPECT_LT (worst, 2.0e-6);
}
