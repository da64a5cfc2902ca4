#include "widgets/EffectEditorViews.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr float n = ScratchPlatter::nominalSpeed;
constexpr float noProcessor = -1.0f;

// Steps the clock for a while at 60 Hz; returns the last step.
ScratchPlatter::Step run (ScratchPlatter& p, double& t, int steps, float fill, float control = 1.0f)
{
    ScratchPlatter::Step last;
    for (int i = 0; i < steps; ++i)
    {
        t += 1.0 / 60.0;
        last = p.advance (t, fill, false, control);
    }
    return last;
}

TEST (ScratchPlatterClock, WithoutAProcessorTheRecordTurnsAtTheSpeedControlsRate)
{
    for (const float speed : {0.5f, 1.0f, 2.0f})
    {
        ScratchPlatter p;
        p.speedValue = speed;
        double t = 0.0;
        const auto step = run (p, t, 600, noProcessor);
        EXPECT_NEAR (p.platterSpeed, speed * n, 1e-3f) << speed;
        EXPECT_FLOAT_EQ (step.fillLevel, 0.0f);
        const float before = p.angle;
        run (p, t, 1, noProcessor);
        const float turned = std::remainder (p.angle - before, juce::MathConstants<float>::twoPi);
        EXPECT_NEAR (turned, speed * n / 60.0f, 1e-4f) << speed;
    }
}

// However fast a hand or a controller throws it, the record turns at most
// 3.5 times its normal speed forwards and 6.5 times backwards.
TEST (ScratchPlatterClock, TheRecordNeverTurnsFasterThanItsLimits)
{
    struct Case
    {
        const char* name;
        float noSlip;     // the no-slip controller's axis, 0 when the hand works the record
        float handSpeed;  // what a no-slip drag left, radians a second
        float expected;
    };
    const Case cases[] = {
        {"controller forwards at 3x", 1.0f, 0.0f, 3.5f * n},
        {"controller backwards at 3x", -1.0f, 0.0f, -6.5f * n},
        {"hand thrown forwards", 0.0f, 1500.0f, 3.5f * n},
        {"hand thrown backwards", 0.0f, -1500.0f, -6.5f * n},
        {"hand speed not finite", 0.0f, std::numeric_limits<float>::infinity(), 3.0f * n},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchPlatter p;
        p.speedValue = 3.0f;
        double t = 10.0;
        if (c.noSlip != 0.0f)
            p.noSlipValue = c.noSlip;
        else
        {
            p.press (0.0f, true, t);
            p.platterSpeed = p.platterSpeedSmoothed = p.targetSpeed = c.handSpeed;
            p.lastTimeSeconds = t;
        }
        const float before = p.angle;
        p.advance (t + 0.01, noProcessor, false, 3.0f);
        EXPECT_FLOAT_EQ (p.platterSpeed, c.expected);
        const float turned = std::remainder (p.angle - before, juce::MathConstants<float>::twoPi);
        EXPECT_NEAR (turned, std::remainder (c.expected / 60.0f, juce::MathConstants<float>::twoPi), 1e-4f);
    }
}

TEST (ScratchPlatterClock, AResetMotorReachesItsSpeedWithoutOvershootingFar)
{
    ScratchPlatter p;
    p.platterSpeedSmoothed = p.platterSpeed = 0.0f; // the record was stopped
    double t = 0.0;
    float highest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        run (p, t, 1, noProcessor);
        highest = juce::jmax (highest, p.platterSpeed);
    }
    EXPECT_NEAR (p.platterSpeed, n, 1e-3f);
    EXPECT_LT (highest, 1.05f * n);
}

TEST (ScratchPlatterClock, ARightHandRestingOnTheRecordHoldsItStillAndTheMotorTakesItBack)
{
    ScratchPlatter p;
    double t = 10.0;
    p.press (0.0f, true, t);
    // What a no-slip drag of 10 degrees in 0.01 s leaves: the record at the hand's speed.
    t += 0.01;
    p.platterSpeed = p.platterSpeedSmoothed = p.targetSpeed = juce::degreesToRadians (10.0f) / 0.01f;
    p.lastTimeSeconds = t;
    EXPECT_GT (p.platterSpeed, 1.0f);
    // Within 0.03 s of the last drag the hand's speed stays.
    auto step = p.advance (t + 0.02, 0.5f, false, 1.0f);
    EXPECT_GT (p.platterSpeed, 1.0f);
    EXPECT_TRUE (step.scratching);
    // Then the record is held still.
    step = p.advance (t + 0.05, 0.5f, false, 1.0f);
    EXPECT_EQ (p.platterSpeed, 0.0f);
    EXPECT_EQ (step.rate, 0.0f);
    EXPECT_TRUE (step.scratching);
    p.release();
    t += 0.05;
    // Let go, the held record starts from standstill, not from the drag's speed.
    step = p.advance (t + 1.0 / 60.0, 0.5f, false, 1.0f);
    EXPECT_FALSE (step.scratching);
    EXPECT_LT (std::abs (p.platterSpeed), 0.5f * ScratchPlatter::nominalSpeed);
    step = run (p, t, 300, 0.5f);
    EXPECT_FALSE (step.scratching);
    EXPECT_NEAR (step.rate, 1.0f, 1e-3f);
}

TEST (ScratchPlatterClock, AboveOneTimesTheSpeedLastsOnlyWhileBufferedAudioLasts)
{
    ScratchPlatter p;
    p.speedValue = 2.0f;
    double t = 0.0;
    // Nothing buffered: real time, and the control shows it.
    auto step = run (p, t, 200, 0.0f, 2.0f);
    EXPECT_NEAR (step.rate, 1.0f, 1e-4f);
    EXPECT_TRUE (step.moveSpeedControl);
    EXPECT_FLOAT_EQ (step.speedControlValue, 1.0f);
    EXPECT_FLOAT_EQ (p.speedValue, 2.0f);
    // A full buffer lets it run at twice the speed.
    step = run (p, t, 1, 0.5f, 1.0f);
    EXPECT_NEAR (step.rate, 2.0f, 1e-3f);
    EXPECT_TRUE (p.speedSnapArmed);
    // Used up: the control snaps back to 1x by itself.
    step = run (p, t, 1, 0.0f, 2.0f);
    EXPECT_FALSE (p.speedSnapArmed);
    EXPECT_FLOAT_EQ (p.speedValue, 1.0f);
    EXPECT_TRUE (step.moveSpeedControl);
    EXPECT_FLOAT_EQ (step.speedControlValue, 1.0f);
    // While the user holds the control nothing snaps.
    ScratchPlatter held;
    held.speedValue = 2.0f;
    held.speedSnapArmed = true;
    step = held.advance (1.0, 0.0f, true, 2.0f);
    EXPECT_TRUE (held.speedSnapArmed);
    EXPECT_FALSE (step.moveSpeedControl);
}

struct ControllerCase
{
    const char* name;
    float noSlip, slip, fill, expectedRate;
    bool scratching;
};

class ScratchControllers : public ::testing::TestWithParam<ControllerCase>
{
};

TEST_P (ScratchControllers, DriveThePlatter)
{
    const auto& c = GetParam();
    ScratchPlatter p;
    p.noSlipValue = c.noSlip;
    p.slipValue = c.slip;
    double t = 0.0;
    const auto step = run (p, t, 240, c.fill);
    EXPECT_NEAR (step.rate, c.expectedRate, 2e-3f) << c.name;
    EXPECT_EQ (step.scratching, c.scratching) << c.name;
    if (c.scratching)
    {
        EXPECT_GT (step.intensity, 0.0f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, ScratchControllers,
    ::testing::Values (
        // No-slip: the record follows the axis at once, 3.5x forwards, 6.5x backwards.
        ControllerCase{"no-slip half forwards", 0.5f, 0.0f, 1.0f, 1.75f, true},
        ControllerCase{"no-slip full backwards", -1.0f, 0.0f, 0.5f, -6.5f, true},
        // Faster than real time is scaled by the buffered audio.
        ControllerCase{"no-slip forwards, nothing buffered", 1.0f, 0.0f, 0.0f, 1.0f, true},
        // A nearly full buffer pulls slow playback back to real time.
        ControllerCase{"no-slip backwards, buffer full", -1.0f, 0.0f, 1.0f, 1.0f, true},
        ControllerCase{"both idle", 0.0005f, -0.0005f, 0.5f, 1.0f, false}));

TEST (ScratchPlatterClock, ASlipAxisPullsTheSpinningRecordWithoutStoppingTheMotor)
{
    ScratchPlatter p;
    p.slipValue = -0.5f;
    double t = 0.0;
    const auto step = run (p, t, 240, 0.5f);
    const float pull = -4.2f * std::pow (0.5f, 1.2f); // in turns of the normal speed
    EXPECT_TRUE (step.scratching);
    EXPECT_LT (step.rate, 0.0f);
    EXPECT_GT (step.rate, pull); // the motor still pulls forwards
    EXPECT_NEAR (p.motorSpeed, n, 1e-3f);
    EXPECT_NEAR (step.intensity, 0.325f, 1e-3f);
}

TEST (ScratchPlatterClock, AReversalIsReportedOnceAndActivityFades)
{
    ScratchPlatter p;
    p.reversed = true;
    p.activity = 1.0f;
    auto step = p.advance (1.0, 0.5f, false, 1.0f);
    EXPECT_TRUE (step.reversal);
    EXPECT_FLOAT_EQ (step.intensity, 1.0f);
    EXPECT_FLOAT_EQ (p.activity, 0.85f);
    step = p.advance (1.0 + 1.0 / 60.0, 0.5f, false, 1.0f);
    EXPECT_FALSE (step.reversal);
    // Without a processor the reversal is dropped as well.
    p.reversed = true;
    p.advance (1.1, noProcessor, false, 1.0f);
    EXPECT_FALSE (p.reversed);
}

TEST (ScratchPlatterClock, TheLevelBarFollowsTheBuffer)
{
    ScratchPlatter p;
    EXPECT_FLOAT_EQ (p.advance (1.0, 0.0f, false, 1.0f).fillLevel, 0.0f);
    EXPECT_NEAR (p.advance (1.0, 0.5f, false, 1.0f).fillLevel, 1.0f - std::exp (-1.1f), 1e-5f);
    EXPECT_NEAR (p.advance (1.0, 1.0f, false, 1.0f).fillLevel, 1.0f - std::exp (-2.2f), 1e-5f);
    EXPECT_NEAR (p.advance (1.0, 7.0f, false, 1.0f).fillLevel, 1.0f - std::exp (-2.2f), 1e-5f); // read as full
}

} // namespace

// After a slip scratch the platter coasts back to the motor: the speed
// control shows the rate on the way and ends at the set speed.
TEST (ScratchPlatterClock, TheSpeedControlFollowsThePlatterCoastingBackAfterASlip)
{
    ScratchPlatter p;
    p.slipValue = -0.5f;
    double t = 0.0;
    float control = 1.0f;
    for (int i = 0; i < 120; ++i)
    {
        t += 1.0 / 60.0;
        const auto step = p.advance (t, 0.5f, false, control);
        if (step.moveSpeedControl)
            control = step.speedControlValue;
    }
    p.slipValue = 0.0f;
    bool shownWhileCoasting = false;
    for (int i = 0; i < 600; ++i)
    {
        t += 1.0 / 60.0;
        const auto step = p.advance (t, 0.5f, false, control);
        if (step.moveSpeedControl)
        {
            control = step.speedControlValue;
            if (!step.scratching && step.rate > 0.1f && step.rate < 0.95f)
            {
                shownWhileCoasting = true;
                EXPECT_NEAR (control, step.rate, 1e-4f);
            }
        }
    }
    EXPECT_TRUE (shownWhileCoasting) << "the control never showed the coasting rate";
    EXPECT_NEAR (control, 1.0f, 1e-3f) << "back at the set speed";
}
