#pragma once

#include "effects/dsp/GainReductionKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The static opto curve, shared by the engine and the curve displays.
// mode: 0 compress, 1 limit; p is the peak reduction 0..1.
float optoThresholdDb (int mode, float peakReduction) noexcept;
float optoGainReductionDb (int mode, float inputDb, float peakReduction) noexcept;

// State of the DC-removing filter after a colour saturator, up to 12 channels.
struct ColourFilterState
{
    static constexpr int maxChannels = 12;

    float k = 0.0f;
    std::array<float, maxChannels> lastDifference{};
    std::array<float, maxChannels> lastOutput{};

    // Corner near 5 Hz.
    void prepare (double sampleRate) noexcept;
    void clear() noexcept;
    bool isQuiet() const noexcept;
    // One channel's correction for the saturation difference w.
    float filter (int channel, float w) noexcept
    {
        const float f = k * lastOutput[(size_t)channel] + (w - lastDifference[(size_t)channel]);
        lastDifference[(size_t)channel] = w;
        lastOutput[(size_t)channel] = f;
        return f;
    }
};

// One-pole smoother of a colour amount, 20 ms; jumps to its first target.
struct ParameterSmoother
{
    float coefficient = 0.0f;
    float value = 0.0f;
    bool initialised = false;

    void prepare (double sampleRate) noexcept;
    void step (float target) noexcept;
};

// The opto gain cell of the compressor (compress mode) and the limiter (limit
// mode): a twice-smoothed RMS detector, a soft-kneed static curve, a fast
// stage whose attack quickens on big jumps and a slow stage whose release
// slows the more reduction it holds, a ramped makeup gain and a tube-style
// colour saturation with its DC removed. One owner, one thread; nothing
// allocates after prepare.
class OptoCompressorEngine : public GainReductionKernel
{
public:
    enum Mode
    {
        compress = 0,
        limit = 1
    };

    void setMode (int newMode) noexcept { mode = newMode == limit ? limit : compress; }
    int getMode() const noexcept { return mode; }

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setColour (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain = nullptr) noexcept;

    float thresholdDb() const noexcept { return optoThresholdDb (mode, threshold); }
    float publishedGain() const noexcept { return published.gain; }
    float publishedInputDb() const noexcept { return published.inputDb; }

private:
    void repairIfNotFinite() noexcept;

    int mode = compress;
    double sampleRate = 44100.0;
    float colour = 0.5f;
    float detectorA = 0.0f, detectorD = 0.0f, fastStage = 0.0f, slowStage = 0.0f;
    float c6 = 0.0f, c8 = 0.0f, c1 = 0.0f, c85 = 0.0f, c1200 = 0.0f, c2 = 0.0f, r800 = 0.0f;
    ColourFilterState colourFilter;
    ParameterSmoother colourSmoother;
};
