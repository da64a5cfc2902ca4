#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// A brick-wall peak limiter: delays the audio by the look-ahead, fades the
// gain down over it so that each peak leaves the delay at the ceiling, and
// hard-clips what is left. Peaks can be measured between samples (true
// peak) on a 4x oversampled detector path; the audio is never oversampled.
// Everything the audio thread touches is sized in prepare.
class LookaheadLimiterKernel
{
public:
    static constexpr int maxChannels = 12;

    LookaheadLimiterKernel();
    ~LookaheadLimiterKernel();

    static int lookaheadSamples (float ms, double sampleRate) noexcept;

    void prepare (double sampleRate, int maximumBlock);
    void reset() noexcept;
    void resetGainState() noexcept;
    float setCeilingDb (float db) noexcept;
    void setLookaheadMs (float ms) noexcept;
    void setReleaseMs (float ms) noexcept;
    void setTruePeak (bool on) noexcept { truePeak = on; }
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float currentGain() const noexcept { return blockGain; }
    int lookaheadInUse() const noexcept { return lookahead; }
    float ceilingLinear() const noexcept { return ceiling; }

private:
    void detectTruePeaks (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void detectExtraChannelPeaks (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void zeroDelayLines() noexcept;

    double sampleRate = 0.0;
    int maxLookahead = 1;
    int maxBlock = 1;
    float ceiling = 1.0f;
    float lookaheadMs = 1.5f;
    float releaseMs = 100.0f;
    bool truePeak = true;
    float blockGain = 1.0f;
    int lookahead = 0;
    int windowLength = 1;
    float releaseCoeff = 0.0f;
    float releaseOfCoeff = -1.0f;
    float gainState = 1.0f;

    int lineCapacity = 0;
    std::vector<float> delayLines; // maxChannels x lineCapacity
    int delayIndex = 0;
    int channelsSeen = 0;

    struct QueueEntry
    {
        juce::int64 sample;
        float gain;
    };
    std::vector<QueueEntry> queue;
    int queueHead = 0, queueSize = 0;
    juce::int64 sampleCounter = 0;

    std::vector<float> averageRing;
    int averagePosition = 0;
    double runningSum = 0.0;
    int onesCount = 0;

    std::unique_ptr<juce::dsp::Oversampling<float>> stereoDetector, extraDetector;
    juce::AudioBuffer<float> scratch;
    std::vector<float> truePeaks;
    int extraChannelsSeen = 0;
};
