#include "widgets/EffectEditorViews.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;
const auto left = juce::ModifierKeys::leftButtonModifier;
const auto right = juce::ModifierKeys::rightButtonModifier;

struct PlatterCase
{
    const char* name;
    bool rightButton;
    float degrees;    // pointer turn between press and drag
    double stepSeconds;
    float expectedTarget;
};

class TurntableDrag : public ::testing::TestWithParam<PlatterCase>
{
};

TEST_P (TurntableDrag, SpeedFromTheTurnAndTheLimitedStep)
{
    const juce::Rectangle<float> bounds (0, 0, 220, 200); // centre (100, 100)
    const auto at = [] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        return juce::Point<float> (100.0f + 80.0f * std::cos (a), 100.0f + 80.0f * std::sin (a));
    };
    ScratchPlatter platter;
    platter.motorSpeed = 3.5f;
    platter.press (at (0.0f), bounds, GetParam().rightButton, 10.0);
    const float omega = platter.drag (at (GetParam().degrees), bounds, 10.0 + GetParam().stepSeconds);
    const float dt = (float)juce::jlimit (ScratchPlatter::shortestStep, ScratchPlatter::longestStep,
                                          GetParam().stepSeconds);
    EXPECT_NEAR (omega, juce::degreesToRadians (GetParam().degrees) / dt, 1e-2f) << GetParam().name;
    EXPECT_NEAR (platter.targetSpeed, GetParam().expectedTarget, 1e-3f) << GetParam().name;
    platter.release();
    EXPECT_FLOAT_EQ (platter.targetSpeed, 3.5f);
    EXPECT_FALSE (platter.grabbed);
    EXPECT_EQ (platter.drag (at (90.0f), bounds, 20.0), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Widgets, TurntableDrag,
    ::testing::Values (
        // 0.1 ms step divides by 1/480 s; 100 ms by 1/30 s.
        PlatterCase{"fast step is limited", false, 1.0f, 0.0001,
                    0.62f * std::pow (juce::degreesToRadians (1.0f) * 480.0f, 1.25f)},
        PlatterCase{"slow step is limited", false, 10.0f, 0.1,
                    0.62f * std::pow (juce::degreesToRadians (10.0f) * 30.0f, 1.25f)},
        PlatterCase{"backward fling stops at the backward limit", false, -60.0f, 0.01, -22.689053f},
        PlatterCase{"forward fling stops at the forward limit", false, 60.0f, 0.01, 12.217182f},
        PlatterCase{"right button follows the pointer exactly", true, 30.0f, 0.01,
                    juce::degreesToRadians (30.0f) / 0.01f}));

TEST (TurntableDrag, AFastDirectionChangeIsAReversal)
{
    const juce::Rectangle<float> bounds (0, 0, 220, 200);
    const auto at = [] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        return juce::Point<float> (100.0f + 80.0f * std::cos (a), 100.0f + 80.0f * std::sin (a));
    };
    ScratchPlatter platter;
    platter.press (at (0.0f), bounds, false, 0.0);
    platter.drag (at (20.0f), bounds, 0.02);
    EXPECT_FALSE (platter.reversed);
    platter.drag (at (0.0f), bounds, 0.04);
    EXPECT_TRUE (platter.reversed);
}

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

INSTANTIATE_TEST_SUITE_P (Widgets, ScratchAxis,
                          ::testing::Values (AxisCase{"step clamps", 0.9f, 0, 0.5, 1.0f},
                                             AxisCase{"percent step clamps", 0.9f, 1, 50.0, 1.0f},
                                             AxisCase{"cc 64", 0.0f, 2, 64.0 / 127.0, 2.0f * 64.0f / 127.0f - 1.0f},
                                             AxisCase{"step down", -0.5f, 0, -0.25, -0.75f}));
} // namespace
