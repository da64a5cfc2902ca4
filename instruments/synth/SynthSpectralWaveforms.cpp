// The additive, drawbar, shift-register, undertone, mallet and chord kernels
// of SynthOscillator. Each is silent unless 0 < dt < 0.49.

#include "instruments/synth/SynthOscillator.h"

#include "effects/dsp/SynthOscillatorTables.h"
#include "instruments/synth/SynthOscillatorMath.h"
#include "instruments/synth/SynthWaveforms.h"

#include <algorithm>
#include <cmath>

using namespace SynthOscillatorMath;

namespace
{
// Renders one sample per call from the phase, the shape control and dt, the pitch in cycles per
// sample. Most kernels keep weights, gains or decay factors in members and rebuild them only when
// shape or pitch moves, so the work per sample is mainly sums and rotations. additiveSample calls
// designAdditive at most once per 64 samples and glides to its result. The drawbar and undertone
// kernels derive tones below the note from cycleCount, so that count has to advance with each wrap
// of the phase.
bool audible (double dt) noexcept { return dt > 0.0 && dt < 0.49; }

double gaussian (double x, double w) noexcept { return std::exp (-0.5 * (x / w) * (x / w)); }

double sinc (double x) noexcept
{
    const double a = pi * x;
    return std::abs (a) < 1e-8 ? 1.0 : std::sin (a) / a;
}

// Spectrum of a saw hard-synced at ratio r under the window 0.65 + 0.35 cos.
void amSyncSpectrum (double sNorm, double* a, double* b, int count) noexcept
{
    // The ratio runs from 1 to 12; wraps counts the resets inside the period and d is the length
    // of the last, unfinished ramp. At sNorm 0.5, r is 6.5, wraps 6 and d 0.5. Using ceil minus
    // one gives d = 1, not 0, when r is whole.
    const double r = 1.0 + 11.0 * sNorm;
    const int wraps = (int)std::ceil (r) - 1;
    const double d = r - wraps;
    // Raw saw coefficients for partials 0..count+1 (index 0 is the mean).
    double rawA[66] {}, rawB[66] {};
    // Complete ramps average zero, so the mean comes from the cut-off ramp alone: it averages d -
    // 1 over d / r of the period, about -0.038 for r = 6.5.
    rawB[0] = -(1.0 - d) * d / r;
    for (int k = 1; k <= count + 1; ++k)
    {
        double sa = 0.0, sb = 0.0;
        // The slope is constant, so the jumps alone set the partials: each wrap drops by 2 at time
        // i / r, and the restart drops from 2d - 1 to -1.
        for (int i = 1; i <= wraps; ++i)
        {
            const double theta = twoPi * k * (i / r);
            sa += -2.0 * std::cos (theta);
            sb += -2.0 * std::sin (theta);
        }
        sa += -2.0 * d; // the restart at t = 1
        rawA[k] = sa / (k * pi);
        rawB[k] = -sb / (k * pi);
    }
    for (int k = 1; k <= count; ++k)
    {
        // Multiplying by a cosine moves half of each partial to either neighbour, hence 0.175.
        // This needs raw partials up to count + 1, so count may not exceed 64. The mean lands
        // wholly on partial 1, hence the full 0.35.
        a[k - 1] = 0.65 * rawA[k] + 0.175 * (rawA[k + 1] + (k >= 2 ? rawA[k - 1] : 0.0));
        b[k - 1] = 0.65 * rawB[k] + 0.175 * (rawB[k + 1] + (k >= 2 ? rawB[k - 1] : 0.0)) + (k == 1 ? 0.35 * rawB[0] : 0.0);
    }
    a[0] = -std::abs (a[0]) - 0.15;
}
} // namespace

// Fills a with sine and b with cosine amplitudes, then turns them into per-sample steps for
// additiveSample. A waveform without a case here gets targets of zero.
void SynthOscillator::designAdditive (double sNorm, double dt) noexcept
{
    using namespace SynthWaveforms;
    double a[partials] {}, b[partials] {};
    const double f = dt * sampleRate;
    switch (waveform)
    {
        case amSync: amSyncSpectrum (sNorm, a, b, partials); break;
        case vowel:
        {
            static constexpr double sets[5][3] = {
                {350, 700, 2400}, {450, 900, 2600}, {800, 1200, 2800}, {500, 1900, 2600}, {300, 2300, 3000}};
            // The cap at 3 keeps j + 1 inside the five rows at sNorm 1, where u becomes 1 instead.
            // At 0.6, j is 2 and u is 0.4, so the first formant is 800 - 300 * 0.4 = 680 Hz.
            const int j = std::min ((int)std::floor (4.0 * sNorm), 3);
            const double u = 4.0 * sNorm - j;
            double formant[3];
            for (int i = 0; i < 3; ++i)
                formant[i] = sets[j][i] + (sets[j + 1][i] - sets[j][i]) * u;
            for (int k = 1; k <= partials; ++k)
            {
                const double x = k * f;
                a[k - 1] = (gaussian (x - formant[0], 100.0) + 0.12 / k + 0.7 * gaussian (x - formant[1], 160.0)
                            + 0.4 * gaussian (x - formant[2], 220.0))
                           / std::sqrt ((double)k);
            }
            break;
        }
        case harmonicScan:
            for (int k = 1; k <= partials; ++k)
                a[k - 1] = gaussian (k - (1.0 + 23.0 * sNorm), 1.2 + 2.0 * sNorm);
            a[0] += 0.35;
            break;
        case pulsar:
        {
            // e is the share of the period that the pulse fills, from 0.08 to 1. The sinc pairs
            // are the sine series of one cycle and its second harmonic squeezed into that share;
            // at e = 1 they reduce to 0.5 on partial 1 and 0.25 on partial 2.
            const double e = std::pow (0.08, 1.0 - sNorm);
            for (int k = 1; k <= partials; ++k)
            {
                const double g = k * e;
                a[k - 1] = e * (0.5 * (sinc (1.0 - g) - sinc (1.0 + g)) + 0.25 * (sinc (2.0 - g) - sinc (2.0 + g)));
            }
            break;
        }
        default: break;
    }

    // Partials that have faded out are left out of the total, so a high note with few partials is
    // scaled to the same 0.9 as a low one. The threshold avoids dividing by zero for an empty
    // spectrum.
    double total = 0.0;
    for (int k = 1; k <= partials; ++k)
        if (fade (k, dt) > 0.0)
            total += std::sqrt (a[k - 1] * a[k - 1] + b[k - 1] * b[k - 1]);
    const double scale = total > 1e-8 ? 0.9 / total : 0.0;
    for (int k = 1; k <= partials; ++k)
    {
        const bool on = fade (k, dt) > 0.0;
        const double ts = on ? scale * a[k - 1] : 0.0;
        const double tc = on ? scale * b[k - 1] : 0.0;
        // The first design applies at once, as there is nothing to glide from. Later ones spread
        // over 64 steps, which must match the value given to additiveCountdown.
        if (!additiveInitialised)
        {
            addSin[k - 1] = ts;
            addCos[k - 1] = tc;
            addSinStep[k - 1] = addCosStep[k - 1] = 0.0;
        }
        else
        {
            addSinStep[k - 1] = (ts - addSin[k - 1]) / 64.0;
            addCosStep[k - 1] = (tc - addCos[k - 1]) / 64.0;
        }
    }
}

double SynthOscillator::additiveSample (double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    if (!additiveInitialised || --additiveCountdown <= 0)
    {
        const double sNorm = shapeNormalised (shape);
        // If shape and dt are unchanged, the last glide has arrived and its steps are zeroed; left
        // alone, they would carry the amplitudes past the target.
        if (!additiveInitialised || sNorm != additiveCacheShape || dt != additiveCacheDt)
        {
            designAdditive (sNorm, dt);
            additiveCacheShape = sNorm;
            additiveCacheDt = dt;
        }
        else
            for (int k = 0; k < partials; ++k)
                addSinStep[k] = addCosStep[k] = 0.0;
        // Set after designAdditive, which reads this flag to tell a first design from a glide.
        additiveInitialised = true;
        additiveCountdown = 64;
    }
    for (int k = 0; k < partials; ++k)
    {
        addSin[k] += addSinStep[k];
        addCos[k] += addCosStep[k];
    }
    if (dt != additiveFadeDt)
    {
        for (int k = 0; k < partials; ++k)
            additiveFade[k] = fade (k + 1, dt);
        additiveFadeDt = dt;
    }
    // Harmonics 1 to 4 by rotation from the fundamental, then four chains side
    // by side, each rotated by the fourth: no single chain 64 steps long. From
    // the top on every fade is zero, so the last group may run past it.
    const double s1 = std::sin (phase), c1 = std::cos (phase);
    double sk[4], ck[4], sum[4] {};
    sk[0] = s1;
    ck[0] = c1;
    for (int j = 1; j < 4; ++j)
    {
        sk[j] = sk[j - 1] * c1 + ck[j - 1] * s1;
        ck[j] = ck[j - 1] * c1 - sk[j - 1] * s1;
    }
    const double s4 = sk[3], c4 = ck[3];
    // At dt = 0.1 this is 6, so two groups run and partials 1 to 8 are computed. The arrays must
    // hold top rounded up to a multiple of four.
    const int top = std::min (partials, (int)(0.53 / dt) + 1);
    for (int k = 0; k < top; k += 4)
        for (int j = 0; j < 4; ++j)
        {
            sum[j] += additiveFade[k + j] * (addSin[k + j] * sk[j] + addCos[k + j] * ck[j]);
            const double sNext = sk[j] * c4 + ck[j] * s4;
            ck[j] = ck[j] * c4 - sk[j] * s4;
            sk[j] = sNext;
        }
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

double SynthOscillator::drawbarOscillatorSample (double p, double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    if (shape != drawbarCacheShape || increment != drawbarCacheIncrement)
    {
        drawbarCacheShape = shape;
        drawbarCacheIncrement = increment;
        const double sNorm = shapeNormalised (shape);
        const int j = std::min ((int)std::floor (4.0 * sNorm), 3);
        const double u = 4.0 * sNorm - j;
        const auto& table = SynthOscillatorTables::drawbarRegistrations;
        for (size_t h = 0; h < 9; ++h)
        {
            // Partials count in halves of the played pitch, so the true frequency is harmonic * dt
            // * 0.5, faded out between 0.45 and 0.49. A harmonic of 4 at dt = 0.235 lands on 0.47
            // and gets a factor of 0.5.
            const double harmonic = SynthOscillatorTables::drawbarPartials[h];
            drawbarAmplitude[h] = (table[(size_t)j][h] + (table[(size_t)j + 1][h] - table[(size_t)j][h]) * u)
                                  * std::clamp ((0.49 - harmonic * dt * 0.5) / 0.04, 0.0, 1.0);
        }
    }
    // theta takes two cycles to cover 2 pi, so a partial of 1 sounds an octave below the note and
    // odd partials run on smoothly when p wraps.
    const double theta = ((cycleCount % 2) + p) * pi;
    double y = 0.0;
    for (size_t h = 0; h < 9; ++h)
        if (drawbarAmplitude[h] != 0.0)
            y += drawbarAmplitude[h] * std::sin (SynthOscillatorTables::drawbarPartials[h] * theta);
    return y;
}

double SynthOscillator::lfsrOscillatorSample (double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    const int row = std::min ((int)std::floor (5.0 * shapeNormalised (shapeTarget)), 4);
    const auto mode = SynthOscillatorTables::lfsrModes[(size_t)row];
    // A new mode restarts the register at 1, because a register of all zeros would feed back zeros
    // for ever. lfsrHeld matches the set low bit.
    if (row != lfsrRow)
    {
        lfsrRow = row;
        lfsrRegister = 1;
        lfsrHeld = 1.0;
    }
    const double m = std::clamp (dt * mode.clockMultiple, 1e-9, 16.0);
    const int n = (int)std::floor (lfsrCarry + m);
    const double carryBefore = lfsrCarry;
    double correction = 0.0, nextPart = 0.0;
    for (int i = 1; i <= n; ++i)
    {
        const auto r = lfsrRegister;
        lfsrRegister = (r >> 1) | (((r ^ (r >> mode.tap)) & 1u) << (mode.width - 1));
        const double level = (lfsrRegister & 1u) ? 1.0 : -1.0;
        if (level != lfsrHeld)
        {
            // x is where in the sample the clock falls. Each flip is smoothed over two outputs:
            // one share goes into this sample, the other into the next through lfsrCarried. A lone
            // flip from -1 to 1 at x = 0.5 has d = 1 and yields -0.75, then 0.75.
            const double x = std::clamp ((i - carryBefore) / m, 0.0, 1.0);
            const double d = (level - lfsrHeld) * 0.5;
            correction += (1.0 - x) * (1.0 - x) * d;
            nextPart -= x * x * d;
            lfsrHeld = level;
        }
    }
    lfsrCarry = lfsrCarry + m - n;
    const auto& stats = SynthOscillatorTables::lfsrModeStatistics;
    // lfsrCarried still holds the level from before this call's flips, so it must be read before
    // it is replaced. The first five statistics are offsets, the next five gains.
    const double y = (correction + lfsrCarried - stats[(size_t)row]) * stats[5 + (size_t)row];
    lfsrCarried = nextPart + lfsrHeld;
    return y;
}

double SynthOscillator::undertoneSample (double p, double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    if (shape != undertoneCacheShape)
    {
        undertoneCacheShape = shape;
        const double sNorm = shapeNormalised (shape);
        double sumSquares = 0.0, sum = 0.0;
        for (int i = 1; i <= 6; ++i)
        {
            // Divisions 2 to 6 fade in one after another. At sNorm 0.5 the second and third are
            // full, the fourth is at half and the rest are zero, before the square root. The sum
            // below relies on this order when it stops at the first zero.
            const double w = (i == 1 ? 1.0 : std::clamp (5.0 * sNorm - (i - 2), 0.0, 1.0)) / std::sqrt ((double)i);
            undertoneWeight[i - 1] = w;
            sumSquares += w * w;
            sum += w;
        }
        undertoneScale = 0.85 / ((std::sqrt (sumSquares) + sum) * 0.5);
    }
    double y = 0.0;
    for (int i = 1; i <= 6 && undertoneWeight[i - 1] > 0.0; ++i)
    {
        // The cycle count selects which of i slices p falls in, so this saw wraps once per i
        // cycles and stays locked to the note.
        const double q = frac (((cycleCount % i) + p) / i);
        y += undertoneWeight[i - 1] * blepSaw (q, dt / i);
    }
    return softClip (undertoneScale * y);
}

double SynthOscillator::malletSample (double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    if (increment != malletCacheIncrement || std::abs (shapeTarget - malletCacheShape) >= 0.002f)
    {
        malletCacheIncrement = increment;
        malletCacheShape = shapeTarget;
        struct Material
        {
            double ratio[6], amp[6], t0, exponent, noiseTime, noiseLowpass, noiseLevel;
        };
        static constexpr Material materials[3] = {
            {{1, 4, 10, 18, 27, 38}, {1, 0.5, 0.25, 0.12, 0.06, 0.03}, 0.25, 1.0, 0.004, 0.15, 0.35},
            {{1, 2.756, 5.404, 8.933, 13.344, 18.64}, {1, 0.7, 0.5, 0.35, 0.25, 0.18}, 1.8, 0.6, 0.0025, 0.35, 0.25},
            {{1, 2.32, 4.25, 6.63, 9.38, 12.4}, {1, 0.6, 0.45, 0.3, 0.2, 0.15}, 3.5, 0.4, 0.0015, 0.6, 0.2}};
        const double position = 2.0 * shapeNormalised (shapeTarget);
        const int j = std::min ((int)std::floor (position), 1);
        const double u = position - j;
        const auto& m0 = materials[j];
        const auto& m1 = materials[j + 1];
        const auto mix = [u] (double x, double y) { return x + (y - x) * u; };
        const double exponent = mix (m0.exponent, m1.exponent);
        // Ring time blends by ratio: halfway between 0.25 s and 1.8 s is about 0.67 s, where a
        // linear mix would give 1.03 s.
        const double t = m0.t0 * std::pow (m1.t0 / m0.t0, u);
        malletNoiseDecay = mix (m0.noiseTime, m1.noiseTime);
        malletNoiseCoefficient = mix (m0.noiseLowpass, m1.noiseLowpass);
        malletNoiseLevel = mix (m0.noiseLevel, m1.noiseLevel);
        double ratio[6], sum = 0.0;
        for (int m = 0; m < 6; ++m)
        {
            ratio[m] = mix (m0.ratio[m], m1.ratio[m]);
            // The gate scales the strike and later the output too, so a mode that is already
            // ringing also fades when a pitch change moves it toward the limit.
            malletGate[m] = std::clamp ((0.49 - ratio[m] * dt) / 0.04, 0.0, 1.0);
            malletAmp[m] = mix (m0.amp[m], m1.amp[m]) * malletGate[m];
            sum += malletAmp[m];
        }
        for (int m = 0; m < 6; ++m)
        {
            malletAmp[m] = sum > 1e-9 ? malletAmp[m] * 0.9 / sum : 0.0;
            // Higher modes die sooner: with exponent 1 and a base time of 0.25 s, ratio 4 rings
            // for 0.0625 s. Folding the decay into the rotation lets one complex product both turn
            // and damp the mode.
            const double decay = std::exp (-1.0 / (sampleRate * t / std::pow (ratio[m], exponent)));
            malletRotRe[m] = decay * std::cos (ratio[m] * increment);
            malletRotIm[m] = decay * std::sin (ratio[m] * increment);
        }
    }
    // The strike adds to the real part while the output reads the imaginary part, so a mode at
    // rest starts from zero as a sine, and a repeated strike builds on what still rings.
    if (malletStrikePending)
    {
        malletStrikePending = false;
        for (int m = 0; m < 6; ++m)
            malletRe[m] += malletAmp[m];
        malletStrikeLevel = 1.0;
    }
    // Every 256 calls, modes that have all but died are zeroed, so they do not linger as slow
    // denormal numbers.
    const bool guard = --malletGuardCountdown <= 0;
    if (guard)
        malletGuardCountdown = 256;
    double y = 0.0;
    for (int m = 0; m < 6; ++m)
    {
        const double re = malletRe[m] * malletRotRe[m] - malletIm[m] * malletRotIm[m];
        const double im = malletRe[m] * malletRotIm[m] + malletIm[m] * malletRotRe[m];
        malletRe[m] = re;
        malletIm[m] = im;
        if (guard && re * re + im * im < 1e-30)
            malletRe[m] = malletIm[m] = 0.0;
        y += malletGate[m] * malletIm[m];
    }
    // The noise stops about 11.5 time constants after the strike, or 46 ms for a noise time of
    // 0.004 s.
    if (malletStrikeLevel > 0.00001)
    {
        malletNoise += (pluckRandom.nextBipolar() - malletNoise) * malletNoiseCoefficient;
        y += malletStrikeLevel * malletNoise * malletNoiseLevel;
        malletStrikeLevel *= std::exp (-1.0 / (malletNoiseDecay * sampleRate));
    }
    return softClip (y);
}

double SynthOscillator::stackSample (double p, double dt) noexcept
{
    if (!audible (dt))
        return 0.0;
    static constexpr int chords[8][3] = {{0, 0, 12}, {0, 7, 0}, {0, 7, 12}, {4, 7, 0},
                                         {3, 7, 0},  {3, 7, 10}, {4, 7, 11}, {5, 7, 0}};
    const int j = std::min ((int)std::floor (8.0 * shapeNormalised (shape)), 7);
    const auto* chord = chords[j];
    int nonZero = 0;
    for (int v = 0; v < 3; ++v)
        nonZero += chord[v] != 0 ? 1 : 0;
    const double n = 1.0 + nonZero;
    // The divisor is midway between the square root of n and n. A chord with two added notes has n
    // = 3 and a gain of about 0.36.
    const double targetGain = 0.85 / ((std::sqrt (n) + n) * 0.5);
    if (!stackInitialised)
    {
        for (int v = 0; v < 3; ++v)
        {
            stackVoices[v].interval = chord[v];
            stackVoices[v].gain = chord[v] != 0 ? 1.0 : 0.0;
        }
        stackOutputGain = targetGain;
        stackGainCoefficient = 1.0 - std::exp (-1.0 / (0.004 * sampleRate));
        stackInitialised = true;
    }
    double sum = blepSaw (p, dt);
    for (int v = 0; v < 3; ++v)
    {
        auto& voice = stackVoices[v];
        // A slot takes its new interval once it is nearly silent, since a pitch jump at full gain
        // would be heard. Until then its target is 0; falling from 1 to 0.001 takes about 6.9 time
        // constants, or 28 ms.
        if (voice.interval != chord[v] && voice.gain < 0.001)
        {
            voice.interval = chord[v];
            voice.gain = 0.0;
        }
        const double target = (voice.interval == chord[v] && voice.interval != 0) ? 1.0 : 0.0;
        voice.gain += (target - voice.gain) * stackGainCoefficient;
        if (voice.interval == 0)
            continue;
        const double ratio = std::exp2 (voice.interval / 12.0);
        double q;
        // The octave is derived from p and stays locked to the root, with its wraps at p = 0.25
        // and 0.75. Other intervals keep their own phase, which runs on even while the slot is too
        // quiet or too high to be added.
        if (voice.interval == 12)
            q = frac (2.0 * p + 0.5);
        else
        {
            voice.phase = frac (voice.phase + ratio * dt);
            q = voice.phase;
        }
        if (voice.gain > 0.0001 && ratio * dt < 0.49)
            sum += voice.gain * blepSaw (q, ratio * dt);
    }
    stackOutputGain += (targetGain - stackOutputGain) * stackGainCoefficient;
    return softClip (stackOutputGain * sum);
}
