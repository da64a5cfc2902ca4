#pragma once

#include <cstdint>

// Per-voice attack-decay-sustain-release envelope, one sample per call.
// Lives inside its voice and is used only by the thread rendering it: no
// buffers, no allocation, no locks. Exponentials are computed in
// recalculate(), which runs only when a parameter really changes.
class AdsrEnvelope
{
public:
    enum Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    void setSampleRate (double rate) noexcept;
    void setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept;
    void setCurve (int curve) noexcept; // 0 time constants, 1 exponential to -80 dB, 2 linear
    void setSustainGlide (float seconds) noexcept;
    void setAnalogAmount (float amount) noexcept;
    void seedVariation (int seed) noexcept;

    void noteOn() noexcept { stage = attack; }
    void noteOff() noexcept
    {
        if (stage != idle)
            stage = release;
    }
    void reset() noexcept
    {
        stage = idle;
        level = 0.0;
    }

    double nextSample() noexcept;
    // The next `count` levels, as that many calls of nextSample give them.
    void nextSamples (double* out, int count) noexcept;
    // As nextSamples, but stops after the call that leaves the envelope idle;
    // returns how many levels were written.
    int nextSamplesUntilIdle (double* out, int count) noexcept;
    void recalculate() noexcept;

    int getStage() const noexcept { return stage; }
    bool isIdle() const noexcept { return stage == idle; }
    double getLevel() const noexcept { return level; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getAttack() const noexcept { return attackTime; }
    float getDecay() const noexcept { return decayTime; }
    float getSustain() const noexcept { return sustainParam; }
    float getRelease() const noexcept { return releaseTime; }
    float getVariation (int k) const noexcept { return k >= 1 && k <= 7 ? r[k - 1] : 0.0f; }

private:
    double advance (int& stage, double& level) const noexcept;

    double sampleRate = 44100.0;
    int stage = idle;
    double level = 0.0;
    float attackTime = 0.01f;
    float decayTime = 0.3f;
    float sustainParam = 0.7f;
    float releaseTime = 0.3f;
    float analogAmount = 0.0f;
    float analogSquared = 0.0f;
    float analogPow115 = 0.0f;
    float r[7] {};
    std::uint32_t randomState = 0x6D2B79F5u;
    int curve = 0;
    float sustainGlide = 0.0f;

    double attackIncrement = 1.0;
    double decayCoefficient = 1.0;
    double linearDecayStep = 1.0;
    double sustainLevel = 0.7;
    double glideCoefficient = 1.0;
    double releaseMultiplier = 0.0;
    double linearReleaseStep = 1.0;
    double attackTarget = 1.2;
    double attackCurveCoefficient = 0.0;
    double analogSustainLevel = 0.7;
    double driftCoefficient = 0.0;
    double releaseTailMultiplier = 0.0;
};
