/*
 * Checks the gains that place a stereo track in a master layout: computeSurroundPanGains takes
 * layout, azimuth, elevation, width and LFE send and gives one gain per speaker for the left and
 * the right source. Flat layouts share a source between two neighbouring speakers, while layouts
 * with height use triangles of speakers. The expected values rest on equal power, where the
 * squares of the gains add up to 1.
 */
#include "engine/master/SurroundPanner.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Virodad::computeSurroundPanGains;

constexpr float h = 0.70710677f;

TEST (SurroundPanner, TheNeutralPositionPassesThrough)
{
    // Width 60 around azimuth 0 puts the sources at -30 and 30 degrees, right on L and R, so left
    // feeds channel 0 alone and right channel 1 alone.
    for (int layout : {0, 1, 4})
    {
        const auto g = computeSurroundPanGains (layout, 0.0f, 0.0f, 60.0f, 0.0f);
        EXPECT_TRUE (g.passthrough);
        EXPECT_EQ (g.leftGains[0], 1.0f);
        EXPECT_EQ (g.rightGains[1], 1.0f);
        EXPECT_EQ (g.leftGains[1], 0.0f);
    }
}

TEST (SurroundPanner, ACentredSourceOnStereoIsEqualPower)
{
    std::array<float, 12> g{};
    Virodad::panDirectionGains (g, 0, 0.0f, 0.0f);
    EXPECT_NEAR (g[0], h, 1e-6f);
    EXPECT_NEAR (g[1], h, 1e-6f);

    const auto narrow = computeSurroundPanGains (0, 0.0f, 0.0f, 0.0f, 0.0f);
    // Passing through would keep the sides apart, so a width other than 60 has to go through the
    // panner.
    EXPECT_FALSE (narrow.passthrough);
    EXPECT_EQ (narrow.leftGains, narrow.rightGains); // width 0: the two sources coincide
    EXPECT_NEAR (narrow.leftGains[0], h, 1e-6f);
}

TEST (SurroundPanner, PairwiseGainsAtAndBetweenSpeakers)
{
    const auto onSpeakers = computeSurroundPanGains (1, 0.0f, 0.0f, 60.0f, 0.5f); // L and R exactly
    EXPECT_NEAR (onSpeakers.leftGains[0], 1.0f, 1e-6f);
    EXPECT_NEAR (onSpeakers.rightGains[1], 1.0f, 1e-6f);
    EXPECT_NEAR (onSpeakers.leftGains[3], 0.25f, 1e-6f); // LFE send 0.5 x 0.5

    // 7.1: straight behind, between the rear speakers at -135 and 135.
    const auto behind = computeSurroundPanGains (2, 180.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (behind.leftGains[4], h, 1e-6f);
    EXPECT_NEAR (behind.leftGains[5], h, 1e-6f);
    float others = 0.0f;
    for (int c : {0, 1, 2, 3, 6, 7})
        others += std::abs (behind.leftGains[(size_t)c]);
    EXPECT_EQ (others, 0.0f);

    // 5.1: 55 degrees lies 25/80 of the way from R (30) to Rs (110).
    const auto side = computeSurroundPanGains (1, 55.0f, 0.0f, 0.0f, 0.0f);
    const double v = 25.0 / 80.0;
    // With v = 0.3125 the angle is 28.125 degrees, giving 0.882 for R and 0.471 for Rs; their
    // squares add up to 1.
    EXPECT_NEAR (side.leftGains[1], std::cos (v * M_PI / 2), 1e-6);
    EXPECT_NEAR (side.leftGains[5], std::sin (v * M_PI / 2), 1e-6);
}

TEST (SurroundPanner, ElevationOnlyCountsWithHeightSpeakers)
{
    const auto flat = computeSurroundPanGains (1, 20.0f, 45.0f, 10.0f, 0.0f);
    const auto level = computeSurroundPanGains (1, 20.0f, 0.0f, 10.0f, 0.0f);
    EXPECT_EQ (flat.leftGains, level.leftGains);

    // Even with height speakers, a source below the listener is treated as one at ear level.
    const auto below = computeSurroundPanGains (3, 20.0f, -30.0f, 10.0f, 0.0f);
    const auto ear = computeSurroundPanGains (3, 20.0f, 0.0f, 10.0f, 0.0f);
    EXPECT_EQ (below.leftGains, ear.leftGains);
}

TEST (SurroundPanner, StraightUpOnFivePointOnePointFourUsesOnlyTopSpeakers)
{
    const auto g = computeSurroundPanGains (3, 0.0f, 90.0f, 0.0f, 0.0f);
    double power = 0.0;
    for (int c = 0; c < 10; ++c)
    {
        power += g.leftGains[(size_t)c] * g.leftGains[(size_t)c];
        // Channels 0 to 5 are the ear-level speakers and the LFE; the four heights follow at 6 to
        // 9 and must carry the whole power.
        if (c < 6)
        {
            EXPECT_NEAR (g.leftGains[(size_t)c], 0.0f, 1e-6f) << c;
        }
    }
    EXPECT_NEAR (power, 1.0, 1e-5);
}

TEST (SurroundPanner, VbapTrianglesCoverTheHeightLayouts)
{
    EXPECT_EQ (Virodad::buildVbapTriangles (Virodad::masterLayoutInfo (1)).count, 0); // flat: all coplanar
    const auto table = Virodad::buildVbapTriangles (Virodad::masterLayoutInfo (3));
    EXPECT_GT (table.count, 0);
    EXPECT_LE (table.count, 32);

    // A direction at a speaker gives that speaker alone.
    const auto g = computeSurroundPanGains (3, 45.0f, 45.0f, 0.0f, 0.0f);
    EXPECT_NEAR (g.leftGains[7], 1.0f, 1e-4f);
}

TEST (SurroundPanner, TheLfeSendAndWrapping)
{
    const auto g = computeSurroundPanGains (1, 0.0f, 0.0f, 60.0f, 1.0f);
    // An LFE send rules out passing through even at the neutral position, because channel 3 now
    // needs a gain.
    EXPECT_FALSE (g.passthrough);
    EXPECT_NEAR (g.leftGains[3], 0.5f, 1e-6f);
    EXPECT_NEAR (g.rightGains[3], 0.5f, 1e-6f);
    const auto stereo = computeSurroundPanGains (0, 0.0f, 0.0f, 60.0f, 1.0f);
    // Stereo has no LFE, so the full send is dropped and L keeps its gain of 1.
    EXPECT_EQ (stereo.channelCount, 2);
    EXPECT_NEAR (stereo.leftGains[0], 1.0f, 1e-6f);

    EXPECT_EQ (Virodad::wrapDegrees (190.0f), -170.0f);
    // Half a turn comes out as -180, not 180.
    EXPECT_EQ (Virodad::wrapDegrees (-540.0f), -180.0f);
    EXPECT_EQ (computeSurroundPanGains (2, 540.0f, 0.0f, 0.0f, 0.0f).leftGains,
               computeSurroundPanGains (2, 180.0f, 0.0f, 0.0f, 0.0f).leftGains);
}

TEST (SurroundPanner, PanningDoesNotAllocate)
{
    // The tables are built before the checker starts, so the loop does not have to build them on
    // first use.
    Virodad::prepareVbapTables();
    VirodadTest::RealtimeChecker checker;
    float sum = 0.0f;
    for (int layout = 0; layout < 5; ++layout)
        for (float az = -180.0f; az <= 180.0f; az += 15.0f)
            sum += computeSurroundPanGains (layout, az, 30.0f, 45.0f, 0.2f).leftGains[0];
    EXPECT_TRUE (checker.counts().clean());
    // Using the sum of the 125 results keeps the calls from being idle work.
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace
