#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// Adds upper harmonics: a 3 kHz high-pass drives a soft saturator whose
// distortion products are added back, scaled by the amount. Oversampled mode
// saturates at 4x with tanh(x) - tanh(2x)/2 (no linear part), then a 20 Hz DC
// blocker, and delays the dry path by the oversampler's latency; direct mode
// saturates at the rate and high-passes again, without latency. All memory
// is taken in prepare; one owner, one thread.
class ExciterKernel
{
public:
    enum Mode
    {
        oversampled = 0,
        direct = 1
    };

    explicit ExciterKernel (int mode);
    ~ExciterKernel();

    void prepare (double sampleRate, int maxBlock, int numChannels);
    void setAmount (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept;
    int getLatencySamples() const noexcept { return latency; }

    // Kept for tests: they check the filter rate and corner after prepare.
    float filterRate() const noexcept { return filterSampleRate; }
    float cornerHz() const noexcept { return corner; }

private:
    void updateFilters();
    void processOversampled (juce::AudioBuffer<float>& buffer) noexcept;
    void processDirect (juce::AudioBuffer<float>& buffer) noexcept;

    int mode;
    double sampleRate = 44100.0;
    int channels = 1;
    int largestBlock = 1;
    int latency = 0;
    float target = 0.0f, smoothed = 0.0f, smoothing = 0.0f;
    float filterSampleRate = 44100.0f, corner = 3000.0f;

    std::vector<juce::dsp::IIR::Filter<float>> highPassA, highPassB;
    float dcCoefficient = 0.0f;
    std::vector<float> dcIn, dcOut;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> harmonics, delayedDry, dryRing;
    int ringIndex = 0;
    bool ringDirty = true;
    std::vector<float> amounts;
};
