/*
 * Turns effect parameters into positions, sample counts, gains and codes with closed formulas and
 * small tables. The functions do not call one another. Only the wrap test depends on earlier
 * calls, through a state its caller holds, so it has to see the angles in order.
 */
#include "Common/EffectRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
Pan3DPositions pan3dMotionPositions (int mode, float t, float lz, float rz) noexcept
{
    constexpr float pi = 3.1415927f;
    using std::cos, std::sin;
    switch (mode)
    {
    case 1:
        return {0.85f * sin (2 * t), 0.85f * cos (3 * t), lz, 0.7f * sin (3 * t + pi), 0.7f * cos (2 * t + pi / 2), rz};
    case 2:
        // sin (pi - t) equals sin (t) and cos (pi - t) equals -cos (t), so the sources share x and
        // mirror each other in y, while their heights mirror about 0.5. The half-rate height needs
        // t to run over 4 pi before the path closes.
        return {0.7f * sin (t),      0.7f * cos (t),      0.5f + 0.4f * sin (t / 2),
                0.7f * sin (pi - t), 0.7f * cos (pi - t), 0.5f - 0.4f * sin (t / 2)};
    case 3:
        return {0.9f * sin (t), 0.4f, lz, 0.9f * sin (t - pi / 2), 0.4f, rz};
    case 4:
        return {0.85f * sin (t), 0.6f * sin (2 * t), lz, 0.85f * sin (t + pi), 0.6f * sin (2 * (t + pi)), rz};
    case 5:
        return {0.5f * sin (t), 0.9f * cos (t), lz, -0.5f * sin (t), -0.9f * cos (t), rz};
    case 6:
        return {0.8f * sin (3 * t), 0.8f * cos (5 * t), lz, 0.75f * sin (4 * t + pi / 2), 0.75f * cos (7 * t), rz};
    case 7:
        return {0.75f * sin (t), 0.75f * cos (t), 0.8f, 0.75f * sin (t + pi), 0.75f * cos (t + pi), 0.15f};
    case 8:
        // The rates are all multiples of 1/16, so the path closes only after 16 turns of t;
        // wrapping t at 2 pi would make the sources jump.
        return {0.6f * sin (t) + 0.3f * sin (0.625f * t),
                0.25f * cos (1.25f * t) + 0.6f * cos (0.6875f * t),
                0.5f + 0.3f * sin (0.3125f * t),
                0.55f * sin (0.6875f * t + 2) + 0.3f * sin (1.25f * t),
                0.55f * cos (t + 1.5f) + 0.25f * cos (0.625f * t),
                0.5f - 0.3f * sin (0.3125f * t)};
    default:
        return {0.8f * sin (t), 0.8f * cos (t), lz, 0.8f * sin (t + pi), 0.8f * cos (t + pi), rz};
    }
}

double delayTimeSamples (double sampleRate, double timeMs, bool tempoSync, double tempoBpm, int divisionIndex,
                         int bufferLength) noexcept
{
    static constexpr double beats[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};
    double seconds = timeMs / 1000.0;
    if (tempoSync && tempoBpm > 0.1)
        seconds = 60.0 / tempoBpm * beats[std::clamp (divisionIndex, 0, 5)];
    // Applied last, so the buffer limit wins over the 1 ms minimum. At 48 kHz, 120 bpm and
    // division 2 the time is 0.5 s or 24000 samples; a buffer of 24000 cuts that to 23996.
    const double upper = bufferLength > 4 && sampleRate > 0.0 ? (bufferLength - 4) / sampleRate : 0.001;
    return sampleRate * std::min (std::max (seconds, 0.001), upper);
}

float aeroReverbFeedback (float decay, float size) noexcept
{
    const float s = std::max (size, 0.5f) / 2.75f;
    // The 0.25 floor keeps the divisor positive: a short decay with a large size would otherwise
    // flip the exponent's sign and push the gain above 1. Size 2.75 and decay 4.474 give s = 1, a
    // divisor of 2 and a gain of about 0.50.
    const float g = std::pow (10.0f, -0.5984f * s / std::max (decay - 2.474f * s, 0.25f));
    return std::clamp (g, 0.45f, 0.985f);
}

float limiterSoftCeiling (float x) noexcept
{
    constexpr float knee = 0.8f;
    const float k = 1.0f - knee;
    const float ax = std::abs (x);
    // Dividing by k inside tanh and multiplying outside keeps the slope at 1 where the knee
    // starts, so the curve has no corner. An input of 1 gives about 0.952; copysign restores the
    // sign.
    return ax <= knee ? x : std::copysign (knee + k * std::tanh ((ax - knee) / k), x);
}

int filterDesignTypeCode (int bandType) noexcept
{
    switch (bandType)
    {
        case 1: return 3;
        case 2: return 4;
        case 3: return 11;
        case 4: return 12;
        case 5: return 1;
        case 6: return 2;
        case 7: return 0;
        default: return 9;
    }
}

bool scratchAngleWrapped (TurntableWrapState& state, float a) noexcept
{
    const int sign = a >= 0.0f ? 1 : -1;
    // The sign also flips when the angle passes 0, so both angles must be far from it: 3.0 to -3.0
    // is a wrap, 0.1 to -0.1 is not.
    const bool wrapped = sign != state.previousSign && std::abs (a) > 1.4660618f && std::abs (state.previousAngle) > 1.0471871f
                         && std::abs (a - state.previousAngle) > 1.919843f;
    // Stored on every call, wrapped or not, since the next call compares with this angle.
    state.previousAngle = a;
    state.previousSign = sign;
    return wrapped;
}
} // namespace Virodad
