#pragma once

#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/TapeState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// The "tape" effect: wow and flutter through a modulated delay line, 4x
// oversampled saturation, playback tone, hiss and wear, then a level
// compensation that keeps the output about as loud as the input. The
// reported latency is sampleRate x 480 / 44100, rounded.
//
// Hand-over: the two copies of StatefulEffectProcessor (the live copy read
// once per block, the modulatable parameters point into it). Nothing is retired.
class TapeEffectProcessor final : public StatefulEffectProcessor<TapeState>
{
public:
    TapeEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    int getLatencySamples() const override { return latency; }
    double getSampleRate() const override { return sampleRate; }

    // Kept for tests: they check the level compensation.
    float compensationDb() const noexcept { return compDb; }

private:
    struct Profile
    {
        float flutterRate, flutterRandom, wow2Rate, wow2Share, wowRandom;
        float emphasisHz, emphasisDb, saturationGain, bias, toneStart, toneEnd, bumpHz, bumpDb, lowCutHz, hissUpper,
            hissLower, hissLevel;
    };
    struct Oscillator
    {
        double phase = 0.0, increment = 0.0;
        float s = 0.0f, c = 1.0f, rs = 0.0f, rc = 1.0f;
        void start() noexcept;
        void rotate() noexcept;
    };
    // Delays by its length; an empty line passes its input.
    struct Alignment
    {
        std::vector<float> line;
        int index = 0;
        float push (float x) noexcept
        {
            if (line.empty())
                return x;
            const float y = line[(size_t)index];
            line[(size_t)index] = x;
            if (++index == (int)line.size())
                index = 0;
            return y;
        }
        void clear() noexcept { std::fill (line.begin(), line.end(), 0.0f), index = 0; }
    };
    struct ChannelState
    {
        float preX = 0.0f, preY = 0.0f, deX = 0.0f, deY = 0.0f;
        float u1 = 0.0f, u2 = 0.0f, lp1 = 0.0f, lp2 = 0.0f;
        float bx1 = 0.0f, bx2 = 0.0f, by1 = 0.0f, by2 = 0.0f, lowCut = 0.0f, envelope = 0.0f;
    };

    static const Profile& profileOf (int type) noexcept;
    void applyType (int type) noexcept;
    void clearHistory() noexcept;
    void initialiseSmoothing() noexcept;
    float nextInterval (float age) noexcept;
    float rand() noexcept { return random.nextFloat(); }

    double sampleRate = 44100.0;
    int maxBlock = 1, latency = 480, oversamplerLatency = 0;
    std::array<std::vector<float>, 2> lines;
    std::array<int, 2> writeIndex{};
    float baseDelay = 3.0f, wowDepth = 0.0f, flutterDepth = 0.0f, azimuthScale = 0.0f;
    std::array<Oscillator, 3> oscillators;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> preSaturation, saturated, dryDelayed;
    std::vector<float> driveAt, noiseAt, dropoutAt;
    std::array<Alignment, 2> cleanAlign, dryAlign;
    Alignment fadeAlign;

    int appliedType = 0;
    float wowMain = 1.0f, wow2 = 0.0f, wowRandom = 0.0f, flutterSine = 1.0f, flutterRandom = 0.0f;
    float preB0 = 1.0f, preB1 = 0.0f, preA1 = 0.0f;
    float kUpper = 0.0f, kLower = 0.0f, hissGain = 0.0f, bumpSin = 0.0f, bumpCos = 1.0f;

    float slowCoefficient = 0.0f, fastCoefficient = 0.0f, dropoutCoefficient = 0.0f, azimuthCoefficient = 0.0f,
          envelopeCoefficient = 0.0f;
    int slowPeriod = 1, fastPeriod = 1;
    float smoothedDrive = 0.2f, smoothedNoise = 0.05f, smoothedTone = 0.0f, smoothedAge = 0.0f;
    float slowTarget = 0.0f, slowWalk = 0.0f, fastTarget = 0.0f, fastWalk = 0.0f;
    int slowCounter = 0, fastCounter = 0;
    int dropoutCountdown = -1, dropoutRemaining = 0;
    float dropoutDepth = 0.0f, dropoutGain = 1.0f;
    float azimuthPhase = 0.0f, azimuthTarget = 0.0f, azimuthWalk = 0.0f, azimuthTimer = 0.0f, azimuth = 0.0f;
    std::array<ChannelState, 2> channels;
    float compGain = 1.0f, compDb = 0.0f;
    bool wasEnabled = true;
    juce::Random random;
};
