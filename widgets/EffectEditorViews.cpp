#include "widgets/EffectEditorViews.h"

#include "Common/EffectRoutines.h"

#include <cmath>

namespace
{
int signOf (float v) noexcept { return v < 0.0f ? -1 : 1; }
} // namespace

float ScratchPlatter::pointerAngle (juce::Point<float> p, juce::Rectangle<float> b) noexcept
{
    return std::atan2 (p.y - (b.getY() + b.getHeight() / 2.0f), p.x - (b.getX() + b.getWidth() / 2.0f - 10.0f));
}

void ScratchPlatter::press (juce::Point<float> p, juce::Rectangle<float> bounds, bool rightButton,
                            double nowSeconds) noexcept
{
    grabbed = true;
    leftButtonMode = !rightButton;
    lastAngle = pointerAngle (p, bounds);
    targetSpeed = platterSpeed;
    lastTimeSeconds = nowSeconds;
    lastDirection = signOf (platterSpeed);
    lastVelocity = 0.0f;
    activity = 0.0f;
    reversed = false;
}

void ScratchPlatter::release() noexcept
{
    targetSpeed = motorSpeed;
    grabbed = false;
    leftButtonMode = true;
}

void ScratchPlatter::reversalTest (float v) noexcept
{
    Virodad::TurntableWrapState wrap{lastVelocity, lastDirection};
    if (Virodad::scratchAngleWrapped (wrap, v))
        reversed = true;
    lastVelocity = wrap.previousAngle;
    lastDirection = wrap.previousSign;
}

float ScratchPlatter::drag (juce::Point<float> p, juce::Rectangle<float> bounds, double nowSeconds) noexcept
{
    if (!grabbed)
        return 0.0f;
    constexpr float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float a = pointerAngle (p, bounds);
    float delta = a - lastAngle;
    if (delta > pi)
        delta -= twoPi;
    else if (delta < -pi)
        delta += twoPi;
    lastAngle = a;
    const double dt = nowSeconds - lastTimeSeconds;
    lastTimeSeconds = nowSeconds;
    const float omega = delta / (float)juce::jlimit (shortestStep, longestStep, dt);
    if (leftButtonMode)
    {
        targetSpeed = juce::jlimit (maxBackward, maxForward,
                                    (float)signOf (omega) * 0.62f * std::pow (std::abs (omega), 1.25f));
        reversalTest (omega);
        activity = juce::jmax (activity, juce::jlimit (0.0f, 1.0f, std::abs (omega) / 5.5849977f));
    }
    else
    {
        platterSpeed = platterSpeedSmoothed = targetSpeed = omega;
        activity = juce::jmax (activity, juce::jlimit (0.0f, 1.0f, std::abs (omega) / 4.1887484f));
        reversalTest (omega);
    }
    return omega;
}

void ScratchMappedAxisControl::changed()
{
    if (onAxisChanged)
        onAxisChanged (axisValue);
}

void ScratchMappedAxisControl::applyRelativeChange (double amount, bool isPercent)
{
    axisValue = (float)juce::jlimit (-1.0, 1.0, (double)axisValue + (isPercent ? amount * 0.01 : amount));
    changed();
}

void ScratchMappedAxisControl::setValueFromMapping (double value, double normalised, bool useNormalised)
{
    axisValue = (float)juce::jlimit (-1.0, 1.0, useNormalised ? 2.0 * normalised - 1.0 : value);
    changed();
}
