/*
 * Stateless maths for modulation worked out in coarse points rather than per sample: the number of
 * points for a block, a waveform's value at a phase, an envelope's next level, a wrapped loop
 * position and a smoothing factor. Only stepEnvelope carries anything from call to call, and it
 * keeps that in the state its caller passes in. Bad times or rates end in a defined result instead
 * of a division by zero.
 */
#include "realtime/ModulatorEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float instantMs = 0.01f; // times at or below this act at once
constexpr float envelopeFloor = 1.0e-4f;

constexpr float fixedSteps[16] = {0.3f, -0.7f, 0.1f, -0.5f, 0.8f, -0.2f, 0.6f, -0.9f,
                                  0.2f, -0.6f, 0.9f, -0.3f, 0.5f, -0.8f, 0.4f, -0.1f};

// A stage time in samples; 0 when it cannot be timed (no sample rate).
double stageSamples (float ms, double sampleRate) noexcept
{
    return (double)ms * 0.001 * sampleRate;
}
} // namespace

int modulatorPointCount (int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0;

    // Rounds up so a partial last step is covered; the extra point closes the final step, so even
    // one step gets a start and an end.
    const int steps = (numSamples + ModulatorEngine::samplesPerPoint - 1) / ModulatorEngine::samplesPerPoint;
    return steps < 2 ? 2 : std::min (steps + 1, ModulatorEngine::maxPoints);
}

float oscillatorShape (int32_t shape, double x) noexcept
{
    const float a = (float)x;

    switch (shape)
    {
    case 1:
        return a < 0.5f ? 1.0f : -1.0f;
    case 2:
        return 2.0f * a - 1.0f;
    case 4:
        // The mask keeps the index inside the table: phase 0.5 reads entry 8, and phase 1.0 wraps
        // to entry 0.
        return fixedSteps[(int)(a * 16.0f) & 15];
    case 5:
    {
        // The quarter-cycle shift starts this 32-step triangle near zero and falling: x = 0 gives
        // b = 8 and -0.0625, x = 0.25 gives b = 16 and the low of -0.9375.
        const int b = std::clamp ((int)(std::fmod (x + 0.25, 1.0) * 32.0), 0, 31);
        return ((float)(b < 16 ? 15 - b : b - 16) - 7.5f) * 0.125f;
    }
    case 6:
    {
        const double b = std::floor (std::sin (std::floor (x * 32.0) * 0.03125 * twoPi) * 8.0);
        // A sine peak floors to 8, one level too many, so the clamp keeps 16 levels from -0.9375
        // to 0.9375.
        return ((float)std::clamp (b, -8.0, 7.0) + 0.5f) * 0.125f;
    }
    case 7:
        return a <= 0.5f ? (float)std::sin (twoPi * a) : 0.0f;
    case 8:
        return (float)(std::cos (5.0 * twoPi * a) * (1.0 - a));
    case 10:
        return std::abs (std::fmod (a + 0.25f, 1.0f) - 0.5f) * 4.0f - 1.0f;
    case 11:
        return (float)std::sin (3.0 * std::sin (twoPi * a));
    case 12:
    {
        const double s = std::sin (2.0 * twoPi * a);
        return (float)std::sin (2.0 * s + twoPi * a);
    }
    default:
        return (float)std::sin (twoPi * a);
    }
}

float stepEnvelope (ModulatorEngine::EnvelopeState& env, int numSamples) noexcept
{
    using Stage = ModulatorEngine::EnvelopeState;
    const double n = (double)std::max (numSamples, 0);

    switch (env.stage)
    {
    case Stage::attack:
    {
        const double length = stageSamples (env.attackMs, env.sampleRate);
        // Linear, from whatever level is already there: 48 samples of a 10 ms attack at 48 kHz add
        // 0.1.
        env.level += (env.attackMs <= instantMs || length <= 0.0) ? 1.0f : (float)(n / length);
        if (env.level >= 1.0f)
        {
            env.level = 1.0f;
            env.stage = Stage::decay;
        }
        break;
    }
    case Stage::decay:
    {
        const double length = stageSamples (env.decayMs, env.sampleRate);
        if (env.decayMs <= instantMs || length <= 0.0)
            env.level = env.sustain;
        else
            env.level += (env.sustain - env.level) * (float)(1.0 - std::exp (-2.2 * n / length));

        // An exponential approach never quite arrives, so the level snaps to sustain once close
        // enough.
        if (std::abs (env.level - env.sustain) <= envelopeFloor)
        {
            env.level = env.sustain;
            env.stage = Stage::sustainStage;
        }
        break;
    }
    case Stage::sustainStage:
        env.level = env.sustain;
        break;
    case Stage::release:
    {
        const double length = stageSamples (env.releaseMs, env.sampleRate);
        if (env.releaseMs <= instantMs || length <= 0.0)
            env.level = 0.0f;
        else
            env.level *= (float)std::exp (-2.2 * n / length);

        // From full level the floor is reached after about 4.2 times releaseMs, since each
        // releaseMs leaves about 11 %.
        if (env.level < envelopeFloor)
        {
            env.stage = Stage::idle;
            env.level = 0.0f;
        }
        break;
    }
    default:
        return 0.0f;
    }

    return env.level;
}

bool loopPhase (double time, double period, double& result) noexcept
{
    // Written as a negation so a NaN period is refused too; result is then left untouched.
    if (!(period > 0.0) || !std::isfinite (time))
        return false;

    const double cycles = time / period;
    result = cycles - std::floor (cycles);
    // Rounding can turn a tiny negative time into exactly 1.0, and a minute period can overflow to
    // NaN; both restart at 0.
    if (!(result >= 0.0 && result < 1.0))
        result = 0.0;
    return true;
}

float controlSmoothingCoefficient (float smoothMs, double sampleRate) noexcept
{
    if (!(smoothMs > 0.0f))
        return 1.0f;

    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Share of the remaining distance to cover per point; 1 jumps straight to the target.
    return (float)(1.0 - std::exp (-((double)ModulatorEngine::samplesPerPoint / rate) / ((double)smoothMs * 0.001)));
}
