/*
 * Generates one oscillator's samples from a phase that runs from 0 to 2π. update() turns the base
 * frequency, octave, cents and vintage drift into the phase step `increment`; a zero step means
 * silence. sample() then slews the shape, ticks the drift, takes the waveform's value, colours it
 * and advances the phases. nextSamples() sends sine, triangle, saw and square through analogueRun,
 * which repeats that arithmetic on locals, so a change to those shapes, the colour or the phases
 * belongs in both places. noteStart() and setSampleRate() leave `increment` alone: update() must
 * follow them.
 */
#include "instruments/synth/SynthOscillator.h"

#include "instruments/synth/SynthOscillatorMath.h"
#include "instruments/synth/SynthWaveforms.h"

#include <algorithm>
#include <cmath>

using namespace SynthOscillatorMath;

SynthOscillator::SynthOscillator()
{
    // The rate comes first because seed() ends by computing the colour coefficient and the
    // increment from it.
    setSampleRate (44100.0);
    seed (InstrumentRandom::zeroReplacement);
}

// Clears the running filter and hold states and marks the cached coefficients stale. A negative
// cached rate can never match, as the stored rate is always positive.
void SynthOscillator::setSampleRate (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // The share of the remaining distance that the drift covers per 32-sample tick, for a time
    // constant of 0.45 s: about 0.0016 at 44100 Hz.
    driftSmoothing = 1.0 - std::exp (-(32.0 / sampleRate) / 0.45);
    supersawCarry = 0.0;
    supersawHeld = 0.0;
    colourLowpass = 0.0;
    colourValid = false;
    additiveInitialised = false;
    noiseLow = 0.0;
    chipHeld = chipPreviousHeld = chipOut = 0.0;
    chipHeldValid = false;
    chipClock = 0.0;
    stackInitialised = false;
    noiseCacheRate = -1.0;
    noiseCacheShape = -1.0f;
    chipCacheShape = -1.0f;
    pluckCacheRate = -1.0;
    pluckCacheShape = -10.0f;
    additiveCacheShape = -1.0;
    additiveCacheDt = -1.0;
    drawbarCacheShape = -1.0f;
    drawbarCacheIncrement = -1.0;
    undertoneCacheShape = -1.0f;
    malletCacheIncrement = -1.0;
    malletCacheShape = -10.0f;
    lfsrRow = -1;
    shapeValid = false;
    colourCoefficientUpdate();
}

// Equal seeds give equal tolerances, drift and noise. The order of the draws from r is part of
// that: a draw added in the middle changes everything after it.
void SynthOscillator::seed (std::uint32_t value) noexcept
{
    InstrumentRandom r (value);
    for (auto& t : tolerance)
        t = r.nextBipolar();
    drift = r.nextBipolar() * 0.35f;
    driftTarget = r.nextBipolar();
    driftRandom.state = r.nextBits();
    // Gives the pluck noise a state of its own. The XOR yields zero when the seed equals the
    // constant, so that case gets a fixed replacement.
    const auto mixed = (value == 0 ? InstrumentRandom::zeroReplacement : value) ^ 0x9E3779B9u;
    pluckRandom.state = mixed == 0 ? 0x2545F491u : mixed;
    // The noise generator follows the seed too, so renders after prepare repeat.
    noiseState = ((std::uint64_t)r.nextBits() << 16) | 0x330Eu;
    // At 1, both countdowns expire on the first vintage sample, which therefore ticks and draws a
    // fresh target.
    driftTickCountdown = 1;
    driftTargetCountdown = 1;
    colourValid = false;
    colourCoefficientUpdate();
    update();
}

void SynthOscillator::setWaveform (int id) noexcept
{
    id = std::clamp (id, 0, SynthWaveforms::count - 1);
    // Setting the same waveform again must not disturb the running states. A real change keeps the
    // phase, so the new shape carries on from the same point of the cycle.
    if (id == waveform)
        return;
    waveform = id;
    colourValid = false;
    additiveInitialised = false;
    stackInitialised = false;
}

void SynthOscillator::setVintage (float amount) noexcept
{
    amount = std::clamp (amount, 0.0f, 1.0f);
    if (amount == vintage)
        return;
    // The square scales the pitch wander and the curve scales the tone, so at 0.5 they are 0.25
    // and about 0.45.
    vintage = amount;
    vintageSquared = amount * amount;
    vintageCurve = std::pow (amount, 1.15f);
    colourCoefficientUpdate();
}

void SynthOscillator::colourCoefficientUpdate() noexcept
{
    // The cutoff slides from 0.47 of the sample rate at curve 0 to 5500 Hz, shifted by the
    // tolerance, at curve 1. At 44100 Hz and zero tolerance that takes the coefficient from about
    // 0.95 to 0.54.
    const double top = 0.47 * sampleRate;
    const double fc = std::clamp (top + (5500.0 + 1500.0 * tolerance[2] - top) * vintageCurve, 1000.0, top);
    colourCoefficient = 1.0 - std::exp (-twoPi * fc / sampleRate);
}

void SynthOscillator::update() noexcept
{
    if (baseFrequency <= 0.0 || sampleRate <= 0.0)
    {
        increment = 0.0;
        return;
    }
    // The drift's weight of 6 cents is repeated in tickDrift, which moves the increment between
    // calls; the two must stay equal or the pitch jumps at the next update.
    double cents = pitchCents;
    if (vintage > 0.0f && SynthWaveforms::isAnalogue (waveform))
        cents += (6.0 * drift + 8.0 * tolerance[0]) * vintageSquared + voiceDriftCents;
    // For example, 440 Hz at octave -1 with no cents is 220 Hz, a step of about 0.0313 radians at
    // 44100 Hz.
    const double frequency = baseFrequency * std::exp2 ((double)octave) * std::exp2 (cents / 1200.0);
    increment = twoPi * frequency / sampleRate;
}

// The phase is not reset, so a note starts wherever the cycle stands. Clearing shapeValid makes
// its first sample take the target shape at once instead of slewing from the last note's.
void SynthOscillator::noteStart (double frequency) noexcept
{
    baseFrequency = frequency;
    pluckStrike = 1.0;
    pluckBody = 1.0;
    pluckNoise = 0.0;
    shapeValid = false;
    malletStrikePending = true;
    stackInitialised = false;
}

double SynthOscillator::noiseValue() noexcept
{
    // A 48-bit linear congruential step. The upper 32 bits form the result, from 0 up to but not
    // including 1.
    noiseState = (noiseState * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
    return (double)(std::uint32_t)(noiseState >> 16) / 4294967296.0;
}

namespace
{
// One sample's step of the main phase (with its cycle count), the two detuned
// sub phases and the half-rate phase; w is the width or shape they detune by.
[[gnu::always_inline]] inline void advancePhases (double& phase, int& cycles, double& subA, double& subB, double& half,
                                                  double increment, double w) noexcept
{
    // One subtraction brings a phase back into range only while the step is below a full turn.
    phase += increment;
    if (phase >= twoPi)
    {
        phase -= twoPi;
        cycles = (cycles + 1) % 60;
    }
    // A w of 0.5 puts the sub phases 2 percent below and above the main pitch.
    subA += increment * (1.0 - 0.04 * w);
    subB += increment * (1.0 + 0.04 * w);
    half += increment * 0.5;
    if (subA >= twoPi)
        subA -= twoPi;
    if (subB >= twoPi)
        subB -= twoPi;
    if (half >= twoPi)
        half -= twoPi;
}

// The analogue shapes' colour: the tone scale, then a one-pole low-pass mixed
// in by the vintage curve; the first sample primes the low-pass.
[[gnu::always_inline]] inline double colourSample (double y, double scale, double& low, bool& primed, double coefficient,
                                                   double vintageCurve) noexcept
{
    y *= scale;
    if (primed)
    {
        // The mix runs from the dry value at curve 0 to the low-pass alone at curve 1.
        low += (y - low) * coefficient;
        y += (low - y) * vintageCurve;
    }
    else
    {
        // Starting the low-pass at the first value avoids a glide up from an old or zero state.
        low = y;
        primed = true;
    }
    return y;
}

// The vintage curve's soft saturation of the analogue shapes.
[[gnu::always_inline]] inline double vintageSaturate (double x, double vintageCurve) noexcept
{
    return x + 0.55 * vintageCurve * (softClip (x) - x);
}
} // namespace

// The 32-sample drift tick of the analogue shapes: now and then a new target,
// and the pitch (the given increment) follows the drift's move.
[[gnu::always_inline]] inline void SynthOscillator::tickDrift (double& inc) noexcept
{
    driftTickCountdown = 32;
    if (--driftTargetCountdown <= 0)
    {
        driftTarget = driftRandom.nextBipolar();
        const float next = driftRandom.nextBipolar();
        // The count is in ticks and holds a target for at least 0.55 s; a draw of 0 gives 757
        // ticks at 44100 Hz.
        driftTargetCountdown = std::max (1, (int)std::floor ((std::abs (next) * 0.7 + 0.55) * sampleRate / 32.0));
    }
    const float previous = drift;
    drift += (float)driftSmoothing * (driftTarget - drift);
    // Multiplies the step by the linear form of 2^(cents / 1200), where 0.693 is ln 2. The drift
    // moves so little per tick that this replaces a full update().
    inc *= 1.0 + 6.0 * vintageSquared * (drift - previous) * 0.69314718055994530942 / 1200.0;
}

// The vintage square: its two halves leaned by the tolerance, then saturated.
// Between its edges a square holds one of two values: their saturation is kept.
[[gnu::always_inline]] inline double SynthOscillator::vintageSquare (double y, double vc) noexcept
{
    const double t2 = tolerance[2];
    // With zero tolerance at full curve g is 0.075, so the levels 1 and -1 become 1.075 and
    // -0.925.
    const double g = (t2 < 0.0 ? -1.0 : 1.0) * (0.03 * std::abs (t2) + 0.075) * vc;
    const double in = y >= 0.0 ? (1.0 + g) * y : (1.0 - g) * y;
    // One entry per sign, so the alternation of high and low does not evict either. Band-limited
    // samples at an edge overwrite an entry, and the next flat sample refills it.
    auto& held = squareSaturation[in >= 0.0 ? 0 : 1];
    if (in != held.in || vc != held.vintageCurve)
        held = {in, vintageSaturate (in, vc), vc};
    return held.out;
}

[[gnu::always_inline]] inline double SynthOscillator::sample() noexcept
{
    if (!shapeValid)
    {
        shape = shapeTarget;
        shapeValid = true;
    }
    else
        shape = slew (shape, shapeTarget, 0.9f);

    const bool analogue = vintage > 0.0f && SynthWaveforms::isAnalogue (waveform);
    double y = 0.0;
    if (increment != 0.0 && amplitude != 0.0f)
    {
        // The tick comes before the waveform, which derives its dt from the increment changed
        // here.
        if (analogue && --driftTickCountdown <= 0)
            tickDrift (increment);

        y = waveformSample();

        if (analogue)
            y = colourSample (y, 1.0 + 0.08 * vintageCurve * tolerance[3], colourLowpass, colourValid, colourCoefficient,
                              vintageCurve);
        else
            colourValid = false;
    }
    else if (!morphFollower)
        return 0.0;

    // Reached while silent only by a morph follower, whose phases have to keep running; the test
    // after the advance then returns silence for it.
    const double w = (waveform == SynthWaveforms::square || waveform == SynthWaveforms::jno) ? pulseWidth() : shape;
    advancePhases (phase, cycleCount, subPhaseA, subPhaseB, halfPhase, increment, w);

    if (increment == 0.0 || amplitude == 0.0f)
        return 0.0;
    const double out = amplitude * y;
    return invert ? -out : out;
}

[[gnu::always_inline]] inline double SynthOscillator::waveformSample() noexcept
{
    using namespace SynthWaveforms;
    // p is the position in the cycle from 0 to 1 and dt the cycles per sample, the units polyBlep
    // takes here.
    const double p = phase * inverseTwoPi;
    const double dt = increment * inverseTwoPi;
    const double vc = vintageCurve;
    const bool withVintage = vintage > 0.0f;
    const auto vintageSat = [vc] (double x) { return vintageSaturate (x, vc); };

    switch (waveform)
    {
        case sine:
        {
            // Shapes 0.05 to 0.95 move the warp point only between 0.15 and 0.85; 0.5 is the plain
            // sine and skips the warp.
            const double ph = shape != 0.5f ? twoPi * warp (p, 0.5 + (shape - 0.5) * 7.0 / 9.0) : phase;
            double y = fastSine (ph);
            if (withVintage)
            {
                const double h = (0.05 * tolerance[2] + 0.16) * vc;
                y += h * fastSine (2.0 * ph) + 0.35 * h * fastSine (3.0 * ph);
                y = vintageSat (y);
            }
            return y;
        }
        case tri:
        {
            // Falls from 1 to -1 up to e, then rises again. The same narrowing keeps e away from 0
            // and 1, by which the two slopes divide.
            const double e = 0.5 + (shape - 0.5) * 7.0 / 9.0;
            double y = p < e ? 1.0 - 2.0 * p / e : 2.0 * (p - e) / (1.0 - e) - 1.0;
            if (withVintage)
                y = vintageSat (y + (0.035 * tolerance[2] + 0.14) * vc * fastSine (2.0 * phase));
            return y;
        }
        case saw:
        case pwmSaw:
        {
            double y = 2.0 * warp (p, shape) - 1.0 - polyBlep (p, dt);
            // The added bow p · (1 - p) is zero at both ends of the cycle, so it does not alter
            // the step that polyBlep smooths.
            if (withVintage)
                y = vintageSat (y + 2.0 * (0.08 * tolerance[2] + 0.26) * vc * p * (1.0 - p));
            return y;
        }
        case square:
        {
            const double w = pulseWidth();
            // The first correction smooths the rise at the start of the cycle, the second the fall
            // at w; frac (p - w) is the distance past that fall.
            double y = (p < w ? 1.0 : -1.0) + polyBlep (p, dt) - polyBlep (frac (p - w), dt);
            if (withVintage)
                y = vintageSquare (y, vc);
            return y;
        }
        case supersaw: return supersawSample();
        case noise: return noiseSample();
        case nesTri: return nesTriSample (p, dt);
        case fourBitSine: return fourBitSineSample (p, dt);
        case halfSine:
        {
            const double x = std::sin (phase);
            // The centred shape scales the negative half: 0 removes it, 1 folds it upwards and -1
            // leaves the plain sine.
            return std::max (x, 0.0) - shapeCentred (shape) * std::min (x, 0.0);
        }
        case reso: return resoSample();
        case folder:
        {
            const double drive = 5.0 * shape + 1.0;
            // Averages two points half a sample apart to soften the harmonics that folding
            // creates.
            return (std::sin (std::sin (phase + increment * 0.5) * drive) + std::sin (std::sin (phase) * drive)) * 0.5;
        }
        case fm: return std::sin (phase + 4.0 * shape * std::sin (2.0 * phase));
        case sineSub:
        {
            const double e = 0.6 * shape + 0.2;
            // Dividing by the summed weights keeps the mix within -1 to 1.
            return (e * std::sin (halfPhase) + std::sin (phase)) / (e + 1.0);
        }
        case pluck: return pluckSample();
        case SynthWaveforms::sync:
        {
            syncRatio = slew (syncRatio, 7.0f * shape + 1.0f, 7.0f);
            double sum = 0.0;
            // Four readings spread over one sample are averaged, which softens the hard resets.
            for (int i = 0; i < 4; ++i)
                sum += 2.0 * frac (syncRatio * frac (p + i * dt * 0.25)) - 1.0;
            return sum * 0.25;
        }
        case ring:
        {
            ringRatio = slew (ringRatio, 6.0f * shape + 1.5f, 6.0f);
            return std::sin (phase) * std::sin (ringRatio * phase);
        }
        case jno:
        {
            const double w = pulseWidth();
            const double sub = (blepSaw (subPhaseA / twoPi, dt) + blepSaw (subPhaseB / twoPi, dt)) * 0.5;
            const double square = std::sin (halfPhase) >= 0.0 ? 1.0 : -1.0;
            return softClip (0.72 * blepSaw (p, dt) + (0.1 + 0.2 * w) * sub + 0.12 * square);
        }
        case bellFm:
        {
            bellIndex = slew (bellIndex, 5.0f * shape, 5.0f);
            const double y = std::sin (phase + bellIndex * std::sin (bellModPhase));
            // The modulator has its own phase because 3.5 is no whole number: taken from the
            // carrier's phase, it would jump at each wrap.
            bellModPhase = std::fmod (bellModPhase + 3.5 * increment, twoPi);
            return y;
        }
        case feedback:
        {
            const double y = std::sin (phase + shape * (feedback1 + feedback2));
            feedback2 = feedback1;
            feedback1 = y;
            return y;
        }
        case amSync:
        case vowel:
        case harmonicScan:
        case pulsar: return additiveSample (dt);
        case drawbar: return drawbarOscillatorSample (p, dt);
        case lfsr: return lfsrOscillatorSample (dt);
        case undertone: return undertoneSample (p, dt);
        case mallet: return malletSample (dt);
        case stack: return stackSample (p, dt);
        default: return 0.0;
    }
}

double SynthOscillator::supersawSample() noexcept
{
    constexpr double internalRate = 88200.0;
    // The accumulators run at a fixed 88200 Hz whatever the output rate. At 44100 Hz this makes
    // two steps per sample; at 96000 Hz some samples get none and repeat the held value.
    supersawCarry += internalRate / sampleRate;
    const int n = (int)std::floor (supersawCarry);
    supersawCarry -= n;
    if (n == 0)
        return supersawHeld;
    constexpr std::int64_t offsets[7] = {0, 128, -128, 816, -824, 1408, -1440};
    // Built from the base frequency and not from the increment, so the vintage drift does not
    // reach this waveform.
    const double f = baseFrequency * std::exp2 ((double)octave) * std::exp2 (pitchCents / 1200.0);
    // The step of a 24-bit accumulator: 440 Hz gives 83695. Detune grows in whole units of 52 ·
    // shape²; shape 0.5 gives 13, which adds 132 to the step of the voice with offset 128.
    const auto g = (std::int64_t)std::floor (16777216.0 * f / internalRate);
    const auto h = (std::int64_t)std::floor (52.0 * shape * shape) * g;
    double sum = 0.0;
    for (int step = 0; step < n; ++step)
    {
        for (int j = 0; j < 7; ++j)
            supersawAccumulators[j] = (std::uint32_t)((supersawAccumulators[j] + g + ((h * offsets[j]) >> 20)) & 0xFFFFFF);
        std::int64_t others = 0;
        for (int j = 1; j < 7; ++j)
            others += supersawAccumulators[j];
        const auto mix = (std::int32_t)((255 * others + supersawAccumulators[0]) >> 8);
        const auto d = (std::int32_t)((std::uint32_t)mix - (std::uint32_t)supersawPreviousMix);
        supersawPreviousMix = mix;
        // A leaky sum of the differences, which acts as a high-pass. It is needed because the
        // accumulators hold only positive values and their sum has a large constant part.
        supersawHighpass = 0.995 * supersawHighpass + d;
        sum += std::trunc (supersawHighpass) * 2.5e-8;
    }
    supersawHeld = softClip (sum / n * 1.4125375446227544);
    return supersawHeld;
}

double SynthOscillator::noiseSample() noexcept
{
    // The powers and exponentials below are worked out again only when the rate or the target
    // shape changes.
    if (noiseCacheRate != sampleRate || noiseCacheShape != shapeTarget)
    {
        noiseCacheRate = sampleRate;
        noiseCacheShape = shapeTarget;
        const double k = shapeCentred (shapeTarget);
        noiseWhite = k == 0.0;
        noiseA = std::clamp (1.0 - std::exp (-twoPi * std::min (0.45 * sampleRate, 1000.0 * std::exp2 (2.6 * k)) / sampleRate),
                             0.000001, 1.0);
        noiseB = std::pow (10.0, -0.9 * k);
        noiseC = 1.0 / noiseB;
        const double d = 1.0 - noiseA;
        // The expected power of the tilted noise: high part, low part and their correlation.
        // Scaling by its inverse root keeps the level steady as the shape moves the tilt.
        const double power = 2.0 * d * d / (d + 1.0) * noiseC * noiseC + noiseA / (d + 1.0) * noiseB * noiseB
                             + 2.0 * d * noiseA / (d + 1.0) * noiseB * noiseC;
        noiseE = power > 1e-12 ? 1.0 / std::sqrt (power) : 1.0;
    }
    const double x = 2.0 * noiseValue() - 1.0;
    // Runs for white noise too, so the low-pass is already settled when the shape leaves the
    // centre.
    noiseLow += (x - noiseLow) * noiseA;
    if (noiseWhite)
        return x;
    return softClip (((x - noiseLow) * noiseC + noiseLow * noiseB) * noiseE);
}

void SynthOscillator::chipSetUp() noexcept
{
    if (chipCacheShape == shapeTarget)
        return;
    chipCacheShape = shapeTarget;
    const double k = shapeCentred (shapeTarget);
    chipCrush = k < 0.0;
    chipE = chipCrush ? k * k : 0.0;
    // Shared by the two chip waveforms. Below the centre the shape crushes, towards a 400 Hz hold
    // clock; above it, chipRate rises from 50 to 300 and opens the smoothing. The sine's step
    // count runs from 8 through 32 to 128 for k of -1, 0 and 1.
    chipClockSamples = sampleRate / 400.0;
    chipLeak = std::min (std::exp (-40.0 * pi * chipE / sampleRate), 0.99999);
    chipRate = 50.0 * std::pow (6.0, std::max (k, 0.0));
    chipSteps = std::max ((int)std::lround (32.0 * std::pow (4.0, k)), 2);
}

double SynthOscillator::nesTriSample (double p, double dt) noexcept
{
    chipSetUp();
    const int i = std::clamp ((int)std::floor (32.0 * p), 0, 31);
    // The 32 steps count down from 15 to 0 and up again, giving levels from 0.9375 to -0.9375.
    const double level = ((i < 16 ? 15 - i : i - 16) - 7.5) / 8.0;
    double out = level;
    if (chipCrush)
    {
        // Blends the length of one step with the hold clock. At 440 Hz and 44100 Hz the hold grows
        // from about 3.1 samples to 110.25 at full crush.
        const double period = (1.0 - chipE) * (dt > 0.0 ? 1.0 / (32.0 * dt) : 1.0) + chipE * chipClockSamples;
        chipClock += 1.0;
        if (period <= 1.0 || chipClock >= period || !chipHeldValid)
        {
            // Keeping the remainder holds the average period exact although a hold can change only
            // on whole samples.
            chipClock = period > 1.0 ? std::fmod (chipClock, period) : 0.0;
            chipHeld = level;
            chipHeldValid = true;
        }
        // Holding uneven stretches of the wave can leave an offset, which this leaky difference
        // removes.
        chipOut = chipHeld - chipPreviousHeld + chipLeak * chipOut;
        chipPreviousHeld = chipHeld;
        out = chipOut;
    }
    // The coefficient follows dt, so the smoothing tracks the note; the cap keeps it below 1 at
    // high pitches.
    chipTri += std::min (chipRate * dt, 0.85) * (out - chipTri);
    return chipTri;
}

double SynthOscillator::fourBitSineSample (double p, double dt) noexcept
{
    chipSetUp();
    const double steps = chipSteps;
    // Sixteen levels from -8 to 7. The sine's peak would floor to 8 and is clamped, and the half
    // added below centres the levels around zero.
    const double q = std::clamp (std::floor (8.0 * std::sin (twoPi * std::floor (steps * p) / steps)), -8.0, 7.0);
    chipSine4 += std::min (50.0 * dt, 0.85) * ((q + 0.5) / 8.0 - chipSine4);
    return chipSine4;
}

double SynthOscillator::resoSample() noexcept
{
    resoLfoPhase += twoPi * (4.0 * shape + 0.1) / sampleRate;
    if (resoLfoPhase >= twoPi)
        resoLfoPhase -= twoPi;
    const double l = std::sin (resoLfoPhase);
    double local = phase, sum = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const double e = local / twoPi;
        // The weight 1 - e fades the cosine to zero by the end of the cycle, because its ratio of
        // 1.5 to 9.5 is seldom whole and it restarts at the wrap.
        sum += std::cos (twoPi * (4.0 * l + 5.5) * e) * (1.0 - e);
        local += increment * 0.25;
        if (local >= twoPi)
            local -= twoPi;
    }
    return sum * 0.25;
}

double SynthOscillator::pluckSample() noexcept
{
    // Shape moves under 0.002 keep the old coefficients, which spares the exponentials while the
    // shape drifts slowly.
    if (pluckCacheRate != sampleRate || std::abs (shapeTarget - pluckCacheShape) >= 0.002f)
    {
        pluckCacheRate = sampleRate;
        pluckCacheShape = shapeTarget;
        const double q = std::clamp ((double)shapeTarget, 0.0, 1.0);
        // The strike's time constant goes from 30 ms at shape 0 to 2 ms at 1, and the body's is
        // six times as long.
        const double h = 0.03 * std::pow (1.0 / 15.0, q);
        pluckStrikeDecay = std::exp (-1.0 / (sampleRate * h));
        pluckBodyDecay = std::exp (-1.0 / (6.0 * h * sampleRate));
        pluckNoiseCoefficient = 0.25 + 0.5 * (1.0 - q);
    }
    pluckNoise += (pluckRandom.nextBipolar() - pluckNoise) * pluckNoiseCoefficient;
    // Read before the decay, so the first sample after noteStart() has the full strike.
    const double strike = pluckStrike, body = pluckBody;
    pluckStrike *= pluckStrikeDecay;
    pluckBody *= pluckBodyDecay;
    // The body never fades below 0.15; squared, the third harmonic dies away faster than the
    // second.
    const double b = 0.85 * body + 0.15;
    const double tone = 0.55 * b * std::sin (2.0 * phase) + std::sin (phase) + 0.3 * b * b * std::sin (3.0 * phase);
    return softClip (0.9 * (0.55 * tone + 0.6 * strike * pluckNoise));
}

int SynthOscillator::lfsrClockMultiple (float shape) noexcept
{
    constexpr int multiples[5] = {15, 31, 93, 64, 64};
    // Five equal bands; the minimum catches a shape of exactly 1, which would index row 5. A
    // normalised 0.5 falls in row 2 and gives 93.
    const int row = std::min ((int)std::floor (5.0 * shapeNormalised (shape)), 4);
    return multiples[row];
}

double SynthOscillator::nextSample() noexcept { return sample(); }

// One run of SINE, TRI, SAW or SQUARE with the running state held in locals:
// the arithmetic of sample() and waveformSample() step by step, so the values
// are the same to the bit. Each sample is a step of the running state (shape
// slew, drift, phases), then its shape and colour. TRI under vintage takes
// two samples per turn, so that their two sines are made side by side.
// Needs a sounding oscillator (increment and amplitude not zero), which a run
// cannot change.
template <int wave, bool withVintage>
void SynthOscillator::analogueRun (double* out, int count) noexcept
{
    using namespace SynthWaveforms;
    // The locals replace the members for the whole run, except drift and its countdown, which
    // tickDrift changes in place. Every local that advances must be written back at the end.
    double ph = phase, subA = subPhaseA, subB = subPhaseB, half = halfPhase, inc = increment;
    int cycles = cycleCount;
    float sh = shape;
    bool shReady = shapeValid;
    const float target = shapeTarget;
    const float maxStep = (float)(0.9f / (0.02 * sampleRate));
    const double vc = vintageCurve;
    const double toneScale = 1.0 + 0.08 * vintageCurve * tolerance[3];
    double low = colourLowpass;
    bool lowReady = colourValid;
    const double lowCoefficient = colourCoefficient;
    const double amp = amplitude;
    const bool negate = invert;
    // pulseWidth()'s wander, which moves only at a drift tick.
    float wander = (0.016f * drift + 0.085f * tolerance[1]) * vintageCurve;
    const auto vintageSat = [vc] (double x) { return vintageSaturate (x, vc); };

    // What a sample's shape needs of the running state.
    struct Step
    {
        double phase, dt;
        float shape;
    };
    const auto advance = [&]() -> Step
    {
        if (!shReady)
        {
            sh = target;
            shReady = true;
        }
        else if (!(sh < 0.0f || sh == target))
        {
            const float d = target - sh;
            sh = sh + (d > maxStep ? maxStep : (d < -maxStep ? -maxStep : d));
        }
        else
            sh = target;

        if (withVintage && --driftTickCountdown <= 0)
        {
            tickDrift (inc);
            wander = (0.016f * drift + 0.085f * tolerance[1]) * vintageCurve;
        }

        float width = sh;
        if (withVintage)
        {
            const float w = sh + wander;
            width = w < 0.05f ? 0.05f : (w > 0.95f ? 0.95f : w);
        }
        // Taken before the phases advance, as sample() also reads its waveform first.
        const Step step {ph, inc * inverseTwoPi, wave == square ? width : sh};

        const double w = wave == square ? (double)width : (double)sh;
        advancePhases (ph, cycles, subA, subB, half, inc, w);
        return step;
    };

    // The shape at a step, then tone, colour and level; `doubleSine` is
    // fastSine (2 · phase), needed by TRI under vintage only.
    const auto finish = [&] (const Step& step, double doubleSine) -> double
    {
        const double p = step.phase * inverseTwoPi;
        const double dt = step.dt;
        const float s = step.shape;
        double y;
        if constexpr (wave == sine)
        {
            const double angle = s != 0.5f ? twoPi * warp (p, 0.5 + (s - 0.5) * 7.0 / 9.0) : step.phase;
            y = fastSine (angle);
            if (withVintage)
            {
                const double h = (0.05 * tolerance[2] + 0.16) * vc;
                y += h * fastSine (2.0 * angle) + 0.35 * h * fastSine (3.0 * angle);
                y = vintageSat (y);
            }
        }
        else if constexpr (wave == tri)
        {
            const double e = 0.5 + (s - 0.5) * 7.0 / 9.0;
            y = p < e ? 1.0 - 2.0 * p / e : 2.0 * (p - e) / (1.0 - e) - 1.0;
            if (withVintage)
                y = vintageSat (y + (0.035 * tolerance[2] + 0.14) * vc * doubleSine);
        }
        else if constexpr (wave == saw)
        {
            y = 2.0 * warp (p, s) - 1.0 - polyBlep (p, dt);
            if (withVintage)
                y = vintageSat (y + 2.0 * (0.08 * tolerance[2] + 0.26) * vc * p * (1.0 - p));
        }
        else
        {
            const double w = s;
            y = (p < w ? 1.0 : -1.0) + polyBlep (p, dt) - polyBlep (frac (p - w), dt);
            if (withVintage)
                y = vintageSquare (y, vc);
        }

        if (withVintage)
            y = colourSample (y, toneScale, low, lowReady, lowCoefficient, vc);
        else
            lowReady = false;
        const double value = amp * y;
        return negate ? -value : value;
    };

    // Both steps may be taken before either is finished, because finish reads nothing that advance
    // changes. With a count of 5 the pairs fill 0 to 3 and the last loop makes sample 4.
    constexpr bool pairedSines = wave == tri && withVintage;
    int i = 0;
    if constexpr (pairedSines)
        for (; i + 1 < count; i += 2)
        {
            const Step first = advance();
            const Step second = advance();
            double sineFirst, sineSecond;
            fastSinePair (2.0 * first.phase, 2.0 * second.phase, sineFirst, sineSecond);
            out[i] = finish (first, sineFirst);
            out[i + 1] = finish (second, sineSecond);
        }
    for (; i < count; ++i)
    {
        const Step step = advance();
        out[i] = finish (step, pairedSines ? fastSine (2.0 * step.phase) : 0.0);
    }

    // Without this the next run or a single sample() would repeat old phases and break the wave.
    phase = ph;
    subPhaseA = subA;
    subPhaseB = subB;
    halfPhase = half;
    increment = inc;
    cycleCount = cycles;
    shape = sh;
    shapeValid = shReady;
    colourLowpass = low;
    colourValid = lowReady;
}

void SynthOscillator::nextSamples (double* out, int count) noexcept
{
    // The test holds for the whole run. A silent oscillator takes the plain loop instead, where
    // sample() still slews the shape and keeps a morph follower's phases moving.
    if (increment != 0.0 && amplitude != 0.0f)
    {
        const bool withVintage = vintage > 0.0f;
        switch (waveform)
        {
            case SynthWaveforms::sine:
                withVintage ? analogueRun<SynthWaveforms::sine, true> (out, count) : analogueRun<SynthWaveforms::sine, false> (out, count);
                return;
            case SynthWaveforms::tri:
                withVintage ? analogueRun<SynthWaveforms::tri, true> (out, count) : analogueRun<SynthWaveforms::tri, false> (out, count);
                return;
            case SynthWaveforms::saw:
                withVintage ? analogueRun<SynthWaveforms::saw, true> (out, count) : analogueRun<SynthWaveforms::saw, false> (out, count);
                return;
            case SynthWaveforms::square:
                withVintage ? analogueRun<SynthWaveforms::square, true> (out, count) : analogueRun<SynthWaveforms::square, false> (out, count);
                return;
            default: break;
        }
    }
    for (int i = 0; i < count; ++i)
        out[i] = sample();
}
