/*
 * Starts and ends a hand's grab of the scratch platter, and turns mapped input into a clamped axis
 * value that is reported through the axis callback.
 */
#include "widgets/EffectEditorViews.h"

#include "Common/EffectRoutines.h"

#include <cmath>

namespace
{
int signOf (float v) noexcept { return v < 0.0f ? -1 : 1; }
} // namespace

void ScratchPlatter::press (float pointerAngle, bool rightButton, double nowSeconds) noexcept
{
    grabbed = true;
    leftButtonMode = !rightButton;
    lastAngle = pointerAngle;
    // The target starts at the present speed, so the grab alone asks for no change.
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

void ScratchMappedAxisControl::changed()
{
    if (onAxisChanged)
        onAxisChanged (axisValue);
}

void ScratchMappedAxisControl::applyRelativeChange (double amount, bool isPercent)
{
    // Percent steps count hundredths: 5 percent moves the axis by 0.05.
    axisValue = (float)juce::jlimit (-1.0, 1.0, (double)axisValue + (isPercent ? amount * 0.01 : amount));
    changed();
}

void ScratchMappedAxisControl::setValueFromMapping (double value, double normalised, bool useNormalised)
{
    // A normalised 0.75 becomes 0.5, reversing getNormalisedValue.
    axisValue = (float)juce::jlimit (-1.0, 1.0, useNormalised ? 2.0 * normalised - 1.0 : value);
    changed();
}
