/*
 * Runs a mapped axis control through a table of changes and checks its new value and the value it
 * reports. Each row picks either a relative change or an absolute normalised one.
 */
#include "widgets/EffectEditorViews.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;
const auto left = juce::ModifierKeys::leftButtonModifier;
const auto right = juce::ModifierKeys::rightButtonModifier;

struct AxisCase
{
    const char* name;
    float start;
    int kind; // 0 key step, 1 key percent step, 2 CC normalised
    double amount;
    float expected;
};

class ScratchAxis : public ::testing::TestWithParam<AxisCase>
{
};

TEST_P (ScratchAxis, LinksMoveTheAxis)
{
    juce::Component pad;
    ScratchMappedAxisControl axis (pad);
    // Lies outside the -1 to 1 axis range, so a callback that never fires cannot pass for a
    // reported value.
    float reported = -5.0f;
    axis.onAxisChanged = [&reported] (float v) { reported = v; };
    axis.axisValue = GetParam().start;
    if (GetParam().kind == 2)
        axis.setValueFromMapping (0.0, GetParam().amount, true);
    else
        axis.applyRelativeChange (GetParam().amount, GetParam().kind == 1);
    EXPECT_NEAR (axis.axisValue, GetParam().expected, 1e-5f) << GetParam().name;
    EXPECT_FLOAT_EQ (reported, axis.axisValue);
    EXPECT_EQ (axis.getComponent(), &pad);
}

// Both steps from 0.9 overshoot and stop at 1. A normalised 0 to 1 value maps to -1 to 1 as 2v -
// 1, so 64 / 127 lands at about 0.0079, slightly off centre.
INSTANTIATE_TEST_SUITE_P (Widgets, ScratchAxis,
                          ::testing::Values (AxisCase{"step clamps", 0.9f, 0, 0.5, 1.0f},
                                             AxisCase{"percent step clamps", 0.9f, 1, 50.0, 1.0f},
                                             AxisCase{"cc 64", 0.0f, 2, 64.0 / 127.0, 2.0f * 64.0f / 127.0f - 1.0f},
                                             AxisCase{"step down", -0.5f, 0, -0.25, -0.75f}));
} // namespace
