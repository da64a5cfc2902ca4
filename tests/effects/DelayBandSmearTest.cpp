/*
 * Checks the filter stages that smear a delay's frequency bands: how many each band gets for a
 * smear amount, and what happens to their memory when the amounts change or are cleared. Amounts
 * are set after prepare, then bands are processed in place one channel at a time. A constant input
 * makes the state visible, since a settled band returns it unchanged and a cleared one starts low.
 */
#include "effects/dsp/DelayBandSmear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (DelayBandSmear, StageDesignFollowsTheSmearAmount)
{
    DelayBandSmear smear;
    smear.prepare (44100.0);
    EXPECT_FALSE (smear.setAmounts (0.0f, 0.0f));
    EXPECT_FALSE (smear.isActive());
    for (int band = 0; band < 7; ++band)
        EXPECT_EQ (smear.polesOf (band), 0);

    EXPECT_TRUE (smear.setAmounts (1.0f, 0.0f));
    EXPECT_EQ (smear.polesOf (0), 4) << "f = 4";
    EXPECT_EQ (smear.polesOf (6), 6);
    // Six stages at about 790 Hz each stand in for f = 184 stages at 4500 Hz.
    const float k = smear.cutoffCoefficientOf (6);
    // This inverts the one-pole formula k = 1 - exp(-2 pi f / rate) to get the cutoff in Hz back
    // from the coefficient.
    const float hz = -std::log (1.0f - k) * 44100.0f / 6.2831853f;
    EXPECT_NEAR (hz, 790.0f, 15.0f);
    EXPECT_FALSE (smear.setAmounts (1.0f, 0.5f)) << "only the modulation changed";
    EXPECT_EQ (smear.depthOf (0), 0.0f) << "band 0 is never modulated";
    EXPECT_GT (smear.depthOf (6), 1.0f);
    // A modulation amount that is no number counts as 0, and the return value is false because the
    // smear amount is the same as before.
    EXPECT_FALSE (smear.setAmounts (1.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (smear.depthOf (6), 0.0f);
}

TEST (DelayBandSmear, AddedStagesContinueFromTheLastStageAndOutOfRangeCallsDoNothing)
{
    DelayBandSmear smear;
    smear.prepare (48000.0);
    smear.setAmounts (0.1f, 0.0f); // band 1: f = 0.8, one stage
    ASSERT_EQ (smear.polesOf (1), 1);
    std::vector<float> x (4800, 0.5f);
    // A tenth of a second of a constant fills the single stage with 0.5, the value that the added
    // stages must take over.
    smear.processBand (0, 1, x.data(), (int)x.size());
    const float settled = x.back();
    EXPECT_NEAR (settled, 0.5f, 1e-3f);
    smear.setAmounts (0.6f, 0.0f); // more stages
    ASSERT_GT (smear.polesOf (1), 1);
    std::vector<float> y (1, 0.5f);
    smear.processBand (0, 1, y.data(), 1);
    EXPECT_NEAR (y[0], settled, 1e-3f) << "no click";

    std::vector<float> z (8, 1.0f);
    // Channel 2, band 7 and channel 5 do not exist, so the buffer has to keep its ones.
    smear.processBand (2, 1, z.data(), 8);
    smear.processBand (0, 7, z.data(), 8);
    smear.clearBand (5, 0);
    EXPECT_EQ (z[3], 1.0f);
    smear.clearBand (0, 1);
    smear.processBand (0, 1, y.data(), 1);
    EXPECT_LT (y[0], 0.5f) << "a cleared band starts from silence";
}

// A reset clears the bands' flags with their states: the same amounts set
// again start every band from silence.
TEST (DelayBandSmear, ResetClearsTheFlagsAndTheStates)
{
    DelayBandSmear smear;
    smear.prepare (48000.0);
    smear.setAmounts (0.5f, 0.5f);
    ASSERT_TRUE (smear.isActive());
    std::vector<float> x (480, 1.0f);
    smear.processBand (0, 1, x.data(), (int)x.size());
    smear.reset();
    EXPECT_FALSE (smear.isActive());
    EXPECT_FALSE (smear.setAmounts (0.5f, 0.5f)) << "the amounts themselves did not change";
    EXPECT_TRUE (smear.isActive());
    std::vector<float> y (1, 1.0f);
    smear.processBand (0, 1, y.data(), 1);
    EXPECT_LT (y[0], 0.5f) << "from cleared states";
}
