#pragma once

#include "effects/dsp/ZeroLines.h"

#include <array>
#include <cstddef>
#include <vector>

// The Aero reverb's "JPverb" engine: four early allpass pairs, a modulated
// main delay, six loop allpass pairs with rotations, damping and a
// three-band decay. Sized in prepare; process allocates nothing.
class JpReverbEngine
{
public:
    static constexpr int allpassCount = 20;

    void prepare (double sampleRate);
    void reset() noexcept;
    // reset() for lines known to hold only zeros (prepared, or reset, and not run since): they stay untouched.
    void resetState() noexcept;
    void updateParameters (float decay, float size, float damping, float early, float depth, float lowCut,
                           float highCut) noexcept;
    void process (float inL, float inR, float low, float mid, float high, float rate, float& outL,
                  float& outR) noexcept;
    // process for n samples, each output fed back as the next sample's
    // feedback (as the effect does); the same output to the bit.
    void processBlock (const float* inL, const float* inR, int n, float low, float mid, float high, float rate,
                       float* outL, float* outR) noexcept;

    float feedbackL = 0.0f, feedbackR = 0.0f; // the last output, set by the owner
    // Test hook: the modulation's sine and cosine computed at every sample.
    bool exactLfoForTest = false;
    int allpassLength (int line) const noexcept { return (int)allpass[(std::size_t)line].size(); }
    int prime (int index) const noexcept { return primes[(std::size_t)index]; }

private:
    template <bool steady> void run (float& a, float& b, float s, float c) noexcept;
    template <bool steady> float runAllpass (int line, float input, float coefficient) noexcept;
    static constexpr int lanes = 4;
    using Lanes = float __attribute__ ((vector_size (lanes * sizeof (float))));
    bool canRunFourAtATime() const noexcept;
    int groupsWithoutWrap (int* reads) const noexcept;
    // unwrapped: no read or write of the run wraps (groupsWithoutWrap), and
    // reads holds each line's read position, moved on with its write.
    template <bool unwrapped>
    void runAllpasses (int first, Lanes& x, Lanes& y, float coefficient, int count, int* reads) noexcept;
    template <bool unwrapped>
    void runEarlyStages (const float* inL, const float* inR, const float* previousL, const float* previousR,
                         int count, int* reads) noexcept;
    template <bool unwrapped>
    void runLateStages (int& slot, float low, float mid, float high, const float* sines, const float* cosines,
                        float* outL, float* outR, int* reads) noexcept;
    static constexpr int lfoRun = 256; // a multiple of four
    std::array<float, lfoRun> lfoSines{}, lfoCosines{};
    void lfo (float rate, float& s, float& c) noexcept;
    void filterOutput (float a, float b, float low, float mid, float high, float& outL, float& outR) noexcept;
    static float readLinear (const ZeroLine& line, int writeIndex, float delay) noexcept;

    std::vector<int> primes;
    ZeroLineBlock lineBlock; // holds every line below
    std::array<ZeroLine, allpassCount> allpass;
    std::array<int, allpassCount> allpassWrite{};
    std::array<float, allpassCount> allpassMaxDelay{};
    std::array<ZeroLine, 2> mainLines;
    std::array<int, 2> mainWrite{};
    double sampleRate = 44100.0;
    float earlyCoefficient = 0.5f;
    static constexpr float loopCoefficient = 0.75f;
    std::array<float, allpassCount> gains{};
    float dampingPole = 0.0f;
    float lowCoefficient = 0.001f, highCoefficient = 0.001f;
    float modulationDepth = 0.0f, baseOffset = 10.0f;
    std::array<int, allpassCount> targetLength{};
    std::array<float, allpassCount> smoothedLength{};
    float lengthCoefficient = 1.0f;
    bool lengthsInitialised = false;
    std::array<float, 7> lastSettings{}; // of the last updateParameters that computed
    // Every line's smoothed length at its target (as it stays until the size
    // moves): the delays are whole samples, fixed until updateParameters.
    bool steadyLengths = false;
    std::array<int, allpassCount> steadyDelay{};
    int shortestSteadyDelay = 0;
    double lfoPhase = 0.0;
    static constexpr int lfoRestartEvery = 256;
    float lfoRate = -1.0f;
    double lfoStep = 0.0, lfoStepSin = 0.0, lfoStepCos = 1.0, lfoSin = 0.0, lfoCos = 1.0;
    int lfoSamplesToRestart = 0;
    std::array<float, 2> dampState{}, lowState{}, midState{};
};

// Damping pole of an order-n one-pole low-pass with its corner at f.
float onePoleCoefficient (double sampleRate, float hz, int stages) noexcept;
