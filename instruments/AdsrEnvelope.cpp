/*
 * Produces an envelope level per sample: recalculate turns times and amounts into per-sample
 * coefficients, and advance uses them to move the stage and level on by one step. The single and
 * block calls share advance, so both give the same levels. Parameter changes leave stage and level
 * alone, so a sounding note carries on from where it is with the new coefficients.
 */
#include "instruments/AdsrEnvelope.h"

#include <algorithm>
#include <cmath>

void AdsrEnvelope::setSampleRate (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    recalculate();
}

void AdsrEnvelope::setParameters (float a, float d, float s, float rel) noexcept
{
    a = std::max (a, 0.0f);
    d = std::max (d, 0.0f);
    rel = std::max (rel, 0.0f);
    s = std::clamp (s, 0.0f, 1.0f);
    if (a == attackTime && d == decayTime && s == sustainParam && rel == releaseTime)
        return;
    attackTime = a;
    decayTime = d;
    sustainParam = s;
    releaseTime = rel;
    recalculate();
}

void AdsrEnvelope::setCurve (int c) noexcept
{
    if (c == curve)
        return;
    curve = c;
    recalculate();
}

void AdsrEnvelope::setSustainGlide (float seconds) noexcept
{
    seconds = std::max (seconds, 0.0f);
    if (seconds == sustainGlide)
        return;
    sustainGlide = seconds;
    recalculate();
}

void AdsrEnvelope::setAnalogAmount (float amount) noexcept
{
    amount = std::clamp (amount, 0.0f, 1.0f);
    if (amount == analogAmount)
        return;
    analogAmount = amount;
    // Cached here because recalculate also runs for other parameters and can then skip the power
    // function.
    analogSquared = amount * amount;
    analogPow115 = std::pow (amount, 1.15f);
    recalculate();
}

void AdsrEnvelope::seedVariation (int seed) noexcept
{
    // An xorshift generator started at 0 would yield 0 for ever, so seed 0 gets another start.
    // Equal seeds give equal variations, scaled to about -1..1.
    std::uint32_t x = seed == 0 ? 0x6D2B79F5u : (std::uint32_t)seed;
    for (auto& v : r)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = (float)((double)(std::int32_t)x * (1.0 / 2147483648.0));
    }
    randomState = x;
    recalculate();
}

void AdsrEnvelope::recalculate() noexcept
{
    const double sr = sampleRate;
    const double x2 = analogSquared;
    const double x115 = analogPow115;

    // Variation is weighted by the squared analog amount, so at 0 the levels and times are exactly
    // those set.
    sustainLevel = std::clamp ((1.0 + r[2] * 0.07 * x2) * sustainParam, 0.0, 1.0);

    const double a = std::max (1.0 + r[0] * 0.2 * x2, 0.25) * attackTime;
    const double d = std::max (1.0 + r[1] * 0.3 * x2, 0.25) * decayTime;
    const double rel = std::max (1.0 + r[3] * 0.4 * x2, 0.25) * releaseTime;

    // A time of 0 gives a full step, finishing the attack in one sample; 0.01 s at 44100 Hz gives
    // 1/441.
    attackIncrement = a > 0.0 ? 1.0 / (a * sr) : 1.0;

    // After the decay time the gap to the sustain level has shrunk to about 37% with -1, and to
    // 0.01% with log(1e-4).
    const double decayLog = curve == 1 ? std::log (1e-4) : -1.0;
    decayCoefficient = d > 0.0 ? 1.0 - std::exp (decayLog / (d * sr)) : 1.0;
    releaseMultiplier = rel > 0.0 ? std::exp (decayLog / (rel * sr)) : 0.0;

    glideCoefficient = sustainGlide > 0.0f ? 1.0 - std::exp (-1.0 / (sustainGlide * sr)) : 1.0;

    linearDecayStep = d > 0.0 ? (1.0 - sustainLevel) / (d * sr) : 1.0;
    // Sized to fall from the sustain level to 0 in the release time, so a release begun at a
    // higher level lasts longer.
    linearReleaseStep = rel > 0.0 && sustainLevel > 0.0 ? sustainLevel / (rel * sr) : 1.0;

    // The curved attack aims above 1 so that it crosses 1 in finite time. The gap to the target
    // must shrink from the target to the target less 1: for 1.28 that ratio is 0.21875, and its
    // Nth root spreads it over the N attack samples.
    attackTarget = 1.0 + (0.28 + 0.07 * r[4]) * x115;
    const double p = std::clamp (1.0 - 1.0 / attackTarget, 1e-9, 0.999999);
    attackCurveCoefficient = std::pow (p, 1.0 / std::max (sr * a, 1.0));

    analogSustainLevel = (1.0 - (0.03 + 0.05 * std::abs (r[5])) * x115) * sustainLevel;
    // The time constant lies between about 2 and 6 seconds, depending on the variation.
    driftCoefficient = 1.0 - std::exp (-1.0 / ((4.0 + 2.0 * r[5]) * sr));

    // Taking a root moves the multiplier closer to 1, so the tail fades 1.65 to 1.95 times slower
    // at full analog amount.
    releaseTailMultiplier = releaseMultiplier > 0.0
                                ? std::pow (releaseMultiplier, 1.0 / (1.0 + (0.65 + 0.3 * std::abs (r[6])) * x115))
                                : 0.0;
}

// One step on the caller's copies of the stage and level: a run keeps them in
// registers instead of in the envelope.
[[gnu::always_inline]] inline double AdsrEnvelope::advance (int& stage, double& level) const noexcept
{
    const bool analog = analogAmount > 0.0f;
    switch (stage)
    {
        case idle:
            level = 0.0;
            break;

        case attack:
            if (analog)
            {
                const double c = level + attackIncrement;
                const double curved = attackTarget + (level - attackTarget) * attackCurveCoefficient;
                // Blends the straight step with the curved one, from all straight at 0 to all
                // curved at 1.
                level = c + analogPow115 * (curved - c);
            }
            else
            {
                level += attackIncrement;
            }
            if (level >= 1.0)
            {
                level = 1.0;
                stage = decay;
            }
            break;

        case decay:
            if (curve == 2)
            {
                level -= linearDecayStep;
                if (level <= sustainLevel)
                {
                    level = sustainLevel;
                    stage = sustain;
                }
            }
            else
            {
                level += (sustainLevel - level) * decayCoefficient;
                // An exponential approach does not land exactly on its target, so a small distance
                // ends the stage.
                if (std::abs (level - sustainLevel) < 1e-4)
                {
                    stage = sustain;
                    if (sustainGlide > 0.0f)
                        level = sustainLevel;
                }
            }
            break;

        case sustain:
            if (analog)
                level += (analogSustainLevel - level) * driftCoefficient;
            else if (sustainGlide > 0.0f)
                level += (sustainLevel - level) * glideCoefficient;
            else
                level = sustainLevel;
            break;

        case release:
            if (analog)
            {
                // Below 0.15 even the linear curve changes to the slow exponential tail.
                if (curve == 2 && level >= 0.15)
                    level -= linearReleaseStep;
                else
                    level *= level < 0.15 ? releaseTailMultiplier : releaseMultiplier;
            }
            else if (curve == 2)
            {
                level -= linearReleaseStep;
            }
            else
            {
                level *= releaseMultiplier;
            }
            // Multiplying alone would not reach zero in useful time; this threshold ends the note
            // and catches a linear step that went below 0.
            if (level <= 1e-4)
            {
                level = 0.0;
                stage = idle;
            }
            break;

        default:
            break;
    }
    return level;
}

double AdsrEnvelope::nextSample() noexcept { return advance (stage, level); }

void AdsrEnvelope::nextSamples (double* out, int count) noexcept
{
    int st = stage;
    double lv = level;
    for (int i = 0; i < count; ++i)
        out[i] = advance (st, lv);
    stage = st;
    level = lv;
}

int AdsrEnvelope::nextSamplesUntilIdle (double* out, int count) noexcept
{
    int st = stage;
    double lv = level;
    int made = 0;
    while (made < count)
    {
        // The final 0 is written and counted too, so an envelope already idle gives one 0 and
        // returns 1 when count is positive.
        out[made++] = advance (st, lv);
        if (st == idle)
            break;
    }
    stage = st;
    level = lv;
    return made;
}
