// The scratch platter's clock step: the motor model, the controller axes and
// the playback rate the processor gets. Message thread, 60 steps a second.
#include "widgets/EffectEditorViews.h"

#include <cmath>

namespace
{
constexpr float tick = 1.0f / 60.0f;
constexpr float heldStillAfter = 0.03f; // seconds without drag events
constexpr float slowestRate = -6.5f, fastestRate = 3.5f;

float signOf (float v) noexcept { return v < 0.0f ? -1.0f : 1.0f; }
} // namespace

ScratchPlatter::Step ScratchPlatter::advance (double nowSeconds, float bufferFill, bool speedControlHeld,
                                              float speedControlValue) noexcept
{
    constexpr float n = nominalSpeed;
    const float wanted = speedValue * n;
    const bool noSlipIdle = std::abs (noSlipValue) <= 0.001f;
    const bool handDirect = grabbed && !leftButtonMode;
    const bool direct = (!grabbed && !noSlipIdle) || handDirect;
    const bool slipController = !grabbed && noSlipIdle && std::abs (slipValue) > 0.001f;
    const bool driven = slipController || (grabbed && leftButtonMode);

    if (direct)
    {
        if (handDirect)
        {
            // A hand resting on the record holds it still.
            if (nowSeconds - lastTimeSeconds > heldStillAfter)
                platterSpeed = 0.0f;
        }
        else
        {
            platterSpeed = (noSlipValue >= 0.0f ? fastestRate : -slowestRate) * wanted * noSlipValue;
            activity = juce::jmax (activity, 0.7f * std::abs (noSlipValue));
        }
    }
    else
    {
        motorSpeed += (wanted - motorSpeed) * 4.8f * tick;
        const float e = platterSpeedSmoothed - motorSpeed;
        float acceleration;
        if (driven)
        {
            if (slipController)
            {
                targetSpeed = signOf (slipValue) * std::pow (std::abs (slipValue), 1.2f) * 4.2f * wanted;
                activity = juce::jmax (activity, 0.65f * std::abs (slipValue));
            }
            acceleration = -2.4f * std::tanh (0.35f * e) + 14.0f * (targetSpeed - platterSpeedSmoothed) - 6.5f * e;
        }
        else
        {
            acceleration = -2.8f * std::tanh (0.55f * e) - 8.5f * e;
        }
        float spin = platterSpeedSmoothed + acceleration * tick;
        if (!std::isfinite (spin))
            spin = wanted;
        platterSpeedSmoothed = juce::jlimit (slowestRate * n, fastestRate * n, spin);
        platterSpeed = platterSpeedSmoothed;
    }
    // A hand or a controller holding the record keeps to the same limits as the motor.
    if (!std::isfinite (platterSpeed))
        platterSpeed = wanted;
    platterSpeed = juce::jlimit (slowestRate * n, fastestRate * n, platterSpeed);
    // One record: when the hand or the controller lets go, the motor takes it from where they left it.
    if (direct)
        platterSpeedSmoothed = platterSpeed;

    Step out;
    float shownSpeed = platterSpeed;
    float fill = 0.0f;
    if (bufferFill >= 0.0f)
    {
        fill = juce::jlimit (0.0f, 1.0f, bufferFill);
        float r = juce::jlimit (slowestRate, fastestRate, platterSpeed / n);
        if (!direct && !driven)
            r = juce::jmin (r, speedValue);
        // Faster than real time needs audio in the buffer; slower fills it.
        if (r > 1.0f)
            r = 1.0f + (r - 1.0f) * std::pow (juce::jlimit (0.0f, 1.0f, fill / 0.1f), 1.15f);
        else if (r < 1.0f)
            r = r + (1.0f - r) * std::pow (juce::jlimit (0.0f, 1.0f, (fill - 0.9f) / 0.1f), 1.15f);
        r = juce::jlimit (slowestRate, fastestRate, r);
        out.rate = r;
        out.scratching = direct || driven;
        out.intensity = juce::jlimit (0.0f, 1.0f, activity);
        out.reversal = reversed;
        shownSpeed = r * n;

        if (!direct && !driven)
        {
            const float target = juce::jlimit (0.1f, 3.0f, r);
            // The control shows the effective rate: buffer-scaled, or a
            // platter still coasting back to the motor after a slip.
            if (!speedControlHeld && std::abs (speedControlValue - target) > 0.0005f)
            {
                out.moveSpeedControl = true;
                out.speedControlValue = target;
            }
            if (speedValue > 1.0f)
            {
                if (r > 1.005f)
                    speedSnapArmed = true;
                else if (speedSnapArmed && !speedControlHeld)
                {
                    // The buffered audio is used up: back to normal speed.
                    speedSnapArmed = false;
                    speedValue = 1.0f;
                    out.moveSpeedControl = true;
                    out.speedControlValue = 1.0f;
                }
            }
        }
    }
    reversed = false;

    activity *= (direct || driven) ? 0.94f : 0.85f;
    angle = std::fmod (angle + shownSpeed * tick, juce::MathConstants<float>::twoPi);
    if (!std::isfinite (angle))
        angle = 0.0f;
    out.fillLevel = juce::jmin (1.0f - std::exp (-2.2f * fill), 0.98f);
    return out;
}

void ScratchPlatter::resetMotion() noexcept
{
    grabbed = false;
    leftButtonMode = true;
    speedValue = 1.0f;
    speedSnapArmed = false;
    platterSpeed = motorSpeed = platterSpeedSmoothed = targetSpeed = nominalSpeed;
    activity = 0.0f;
    reversed = false;
    lastVelocity = 0.0f;
    noSlipValue = slipValue = 0.0f;
}
