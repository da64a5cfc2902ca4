#pragma once

#include "instruments/InstrumentRandom.h"

#include <cstdint>

// One oscillator of a synth voice: one sample per call of one of the 29
// catalogue waveforms, steered by its shape control, with the vintage drift
// and colour of the analogue shapes. Owned by its voice and used only by the
// thread rendering that voice (or by a panel's preview on its own): no
// buffers, no allocation, no locks. Tables that depend on the shape are
// recomputed only when their inputs change.
class SynthOscillator
{
public:
    SynthOscillator();

    // Settings, written by the render before sampling.
    int waveform = 0;
    int octave = 0;
    float pitchCents = 0.0f;
    double baseFrequency = 0.0;
    float shapeTarget = 0.5f;
    float amplitude = 1.0f;
    bool invert = false;
    bool morphFollower = false;
    float voiceDriftCents = 0.0f;

    void setSampleRate (double rate) noexcept;
    void seed (std::uint32_t value) noexcept;
    void setWaveform (int id) noexcept;
    void setVintage (float amount) noexcept;
    void update() noexcept;
    void noteStart (double frequency) noexcept;
    double nextSample() noexcept;
    // The next `count` samples, as that many calls of nextSample give them.
    void nextSamples (double* out, int count) noexcept;

    // The morph lock: a follower takes its leader's phases.
    void copyPhaseFrom (const SynthOscillator& leader) noexcept
    {
        phase = leader.phase;
        cycleCount = leader.cycleCount;
        subPhaseA = leader.subPhaseA;
        subPhaseB = leader.subPhaseB;
        halfPhase = leader.halfPhase;
    }
    void setPhase (double radians) noexcept { phase = radians; }
    double getPhase() const noexcept { return phase; }
    double getIncrement() const noexcept { return increment; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getVintage() const noexcept { return vintage; }

    static int lfsrClockMultiple (float shape) noexcept;

private:
    double sample() noexcept;
    void tickDrift (double& inc) noexcept;
    double vintageSquare (double y, double vc) noexcept;
    double waveformSample() noexcept;
    template <int wave, bool withVintage>
    void analogueRun (double* out, int count) noexcept;
    float pulseWidth() const noexcept
    {
        if (vintage > 0.0f)
        {
            const float w = shape + (0.016f * drift + 0.085f * tolerance[1]) * vintageCurve;
            return w < 0.05f ? 0.05f : (w > 0.95f ? 0.95f : w);
        }
        return shape;
    }
    void colourCoefficientUpdate() noexcept;
    double noiseValue() noexcept;
    // Moves towards the target by at most range / 20 ms per sample.
    float slew (float current, float target, float range) const noexcept
    {
        if (current < 0.0f || current == target)
            return target;
        const float maxStep = (float)(range / (0.02 * sampleRate));
        const float d = target - current;
        return current + (d > maxStep ? maxStep : (d < -maxStep ? -maxStep : d));
    }

    double supersawSample() noexcept;
    double noiseSample() noexcept;
    void chipSetUp() noexcept;
    double nesTriSample (double p, double dt) noexcept;
    double fourBitSineSample (double p, double dt) noexcept;
    double resoSample() noexcept;
    double pluckSample() noexcept;
    double additiveSample (double dt) noexcept;
    void designAdditive (double sNorm, double dt) noexcept;
    double drawbarOscillatorSample (double p, double dt) noexcept;
    double lfsrOscillatorSample (double dt) noexcept;
    double undertoneSample (double p, double dt) noexcept;
    double malletSample (double dt) noexcept;
    double stackSample (double p, double dt) noexcept;

    double sampleRate = 44100.0;
    double driftSmoothing = 0.0; // per 32-sample tick, 0.45 s time constant
    float vintage = 0.0f, vintageSquared = 0.0f, vintageCurve = 0.0f;

    double phase = 0.0, subPhaseA = 0.0, subPhaseB = 0.0, halfPhase = 0.0, increment = 0.0;
    int cycleCount = 0;
    float shape = 0.5f;
    bool shapeValid = false;

    float tolerance[4] {};
    float drift = 0.0f, driftTarget = 0.0f;
    int driftTickCountdown = 1, driftTargetCountdown = 1;
    InstrumentRandom driftRandom, pluckRandom;
    std::uint64_t noiseState = 1;

    double colourLowpass = 0.0, colourCoefficient = 1.0;
    bool colourValid = false;

    // SQUARE under vintage: the saturated value of each half's level.
    struct HeldSaturation
    {
        double in = 0.0, out = 0.0, vintageCurve = -1.0;
    };
    HeldSaturation squareSaturation[2];

    // SUPERSAW
    double supersawCarry = 0.0, supersawHeld = 0.0, supersawHighpass = 0.0;
    std::uint32_t supersawAccumulators[7] {};
    std::int32_t supersawPreviousMix = 0;

    // NOISE
    double noiseCacheRate = -1.0;
    float noiseCacheShape = -1.0f;
    bool noiseWhite = true;
    double noiseA = 1.0, noiseB = 1.0, noiseC = 1.0, noiseE = 1.0, noiseLow = 0.0;

    // NES TRI and 4-BIT SINE
    float chipCacheShape = -1.0f;
    bool chipCrush = false;
    double chipE = 0.0, chipClockSamples = 110.0, chipLeak = 0.99999, chipRate = 50.0;
    int chipSteps = 32;
    double chipClock = 0.0, chipHeld = 0.0, chipPreviousHeld = 0.0, chipOut = 0.0, chipTri = 0.0, chipSine4 = 0.0;
    bool chipHeldValid = false;

    // RESO
    double resoLfoPhase = 0.0;

    // PLUCK
    double pluckCacheRate = -1.0;
    float pluckCacheShape = -10.0f;
    double pluckStrikeDecay = 0.0, pluckBodyDecay = 0.0, pluckNoiseCoefficient = 0.5;
    double pluckNoise = 0.0, pluckStrike = 1.0, pluckBody = 1.0;

    // SYNC, RING, BELL FM, FEEDBACK
    float syncRatio = -1.0f, ringRatio = -1.0f, bellIndex = -1.0f;
    double bellModPhase = 0.0;
    double feedback1 = 0.0, feedback2 = 0.0;

    // Additive family
    static constexpr int partials = 64;
    double addSin[partials] {}, addCos[partials] {}, addSinStep[partials] {}, addCosStep[partials] {};
    int additiveCountdown = 0;
    bool additiveInitialised = false;
    double additiveCacheShape = -1.0, additiveCacheDt = -1.0;
    // Each partial's fade near the Nyquist limit, for the increment it was made at.
    double additiveFade[partials] {};
    double additiveFadeDt = -1.0;

    // DRAWBAR
    double drawbarAmplitude[9] {};
    float drawbarCacheShape = -1.0f;
    double drawbarCacheIncrement = -1.0;

    // LFSR
    std::uint32_t lfsrRegister = 1;
    double lfsrHeld = 1.0, lfsrCarry = 0.0, lfsrCarried = 0.0;
    int lfsrRow = -1;

    // UNDERTONE
    double undertoneWeight[6] {};
    double undertoneScale = 0.0;
    float undertoneCacheShape = -1.0f;

    // MALLET
    double malletRe[6] {}, malletIm[6] {}, malletRotRe[6] {}, malletRotIm[6] {}, malletGate[6] {}, malletAmp[6] {};
    bool malletStrikePending = false;
    double malletStrikeLevel = 0.0, malletNoise = 0.0, malletNoiseDecay = 0.0, malletNoiseCoefficient = 0.0,
           malletNoiseLevel = 0.0;
    int malletGuardCountdown = 256;
    double malletCacheIncrement = -1.0;
    float malletCacheShape = -10.0f;

    // STACK
    struct StackVoice
    {
        int interval = 0;
        double gain = 0.0, phase = 0.0;
    };
    StackVoice stackVoices[3];
    double stackOutputGain = 0.0, stackGainCoefficient = 0.0;
    bool stackInitialised = false;
};
