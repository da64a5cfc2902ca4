/*
 * Compares overdriveCurve with hand-worked outputs for shapes 1 to 4 and 9, one generated test per
 * CurveCase.
 */
#include "effects/processors/OverdriveState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct CurveCase
{
    int shape;
    float x, drive, expected;
};

class OverdriveCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P (OverdriveCurve, TransferOfEachShape)
{
    const auto& c = GetParam();
    EXPECT_NEAR (overdriveCurve (c.shape, c.x, c.drive), c.expected, 1e-5f) << c.shape;
}

// Shape 4 treats the two signs differently: at drive 0, -0.2 gives tanh(-0.25) x 0.8 = -0.1959,
// while 0.2 gives tanh(0.2) = 0.1974.
INSTANTIATE_TEST_SUITE_P (
    Effects, OverdriveCurve,
    ::testing::Values (CurveCase{1, 1.0f, 1.0f, 0.95f * 0.5273684f}, CurveCase{1, 0.001f, 0.0f, 0.001f * 0.5273684f},
                       CurveCase{2, 0.0f, 0.5f, 0.0f}, // the bias is taken off: silence stays silent
                       CurveCase{3, 0.1f, 0.0f, std::tanh (0.25f) * 0.708f},
                       CurveCase{4, -0.2f, 0.0f, std::tanh (-0.25f) * 0.8f}, CurveCase{4, 0.2f, 0.0f, std::tanh (0.2f)},
                       CurveCase{9, 0.3f, 0.2f, std::tanh (3.0f * 0.3f)}));
} // namespace
