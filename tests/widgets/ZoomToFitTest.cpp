/*
 * Checks the sums that fit a range into a pixel width, and the memory that tells whether a view is
 * still the fitted one.
 */
#include "widgets/ZoomToFit.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ZoomToFit, FitArithmetic)
{
    // An empty range or a zero width gives zeros, so nothing is divided by zero.
    EXPECT_EQ (fitRangeToPixels (4.0, 4.0, 800, 0.05), (std::pair<double, double> (0.0, 0.0)));
    EXPECT_EQ (fitRangeToPixels (0.0, 10.0, 0, 0.05), (std::pair<double, double> (0.0, 0.0)));
    // Padding of 0.05 adds 0.5 at each end: 1100 / 11 = 100.
    const auto [scale, offset] = fitRangeToPixels (0.0, 10.0, 1100, 0.05);
    EXPECT_DOUBLE_EQ (scale, 100.0);
    EXPECT_DOUBLE_EQ (offset, 0.0); // never negative
    EXPECT_DOUBLE_EQ (fitRangeToPixels (20.0, 30.0, 1100, 0.05).second, 19.5);
    // Negative padding counts as none: 1000 / 10.
    EXPECT_DOUBLE_EQ (fitRangeToPixels (20.0, 30.0, 1000, -1.0).first, 100.0);
}

TEST (ZoomToFit, MemoryMatchesOnlyTheFittedViewOfTheSameContent)
{
    ZoomToFitMemory memory;
    const ZoomToFitMemory::Content song{7, false, 0.0, 64.0, 3, 0};
    memory.store (song, {1.0, 2.0, 0, 0}, {1.0, 2.0, 0, 0});
    EXPECT_FALSE (memory.valid); // the fit changed nothing
    memory.store (song, {1.0, 2.0, 0, 0}, {5.0, 0.0, 0, 0});
    EXPECT_TRUE (memory.matches (song, 5.0, 0.0));
    EXPECT_FALSE (memory.matches (song, 5.5, 0.0));
    auto other = song;
    other.a = 4;
    EXPECT_FALSE (memory.matches (other, 5.0, 0.0));
    // NaN differs from itself, so this counts as a change, yet it can't match.
    memory.store (song, {NAN, 2.0, 0, 0}, {NAN, 2.0, 0, 0});
    EXPECT_TRUE (memory.valid);
    EXPECT_FALSE (memory.matches (song, NAN, 2.0));
}
