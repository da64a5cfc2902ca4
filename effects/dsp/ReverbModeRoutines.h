#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Block routines of the ten-mode reverb: the modulated diffusion pair, the
// mode tone stage, width and level, the tail settings of its spring and plate
// engines, and the "Expanse" network. Each works in place on the caller's
// wet buffer (a copy of the input), is prepared by its owner and allocates
// nothing while it runs.

// Per-mode tuning that the caller fills.
struct ReverbModeTuning
{
    bool diffusion = true;
    float modulationDepthMs = 0.0f;
    float rateAHz = 0.0f, rateBHz = 0.0f;
    float brightHz = 12000.0f, darkHz = 2000.0f;
    float excursion = 1.0f; // the plate engine's modulation scale
};

// The fields of the caller's state that the routines read, each 0..1.
struct ReverbShape
{
    float roomSize = 0.5f, damping = 0.5f, wet = 0.33f, width = 1.0f, freeze = 0.0f, shimmerAmount = 0.0f, warp = 0.0f;
};

// Input gain that keeps the tail level as the feedback rises above its base.
float reverbFeedbackCompensation (float feedback, float base) noexcept;

// Corner of the tone low-pass: bright at damping 0, dark at 1, geometric in between.
float reverbToneCorner (float brightHz, float darkHz, float damping, double sampleRate) noexcept;

// Two modulated allpass lines (7 ms and 11.3 ms, gain 0.5) per channel.
class ModulatedDiffusion
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void apply (juce::AudioBuffer<float>& wet, const ReverbModeTuning& tuning, int numSamples,
                int numChannels) noexcept;

private:
    struct Line
    {
        std::vector<float> ring;
        int writeIndex = 0;
        float gain = 0.5f;
        float baseDelay = 0.0f;
        float x = 0.0f, y = 1.0f; // quadrature oscillator
        float startX = 0.0f, startY = 1.0f;
    };

    static float read (const Line& line, float delay) noexcept;
    double sampleRate = 44100.0;
    std::array<std::array<Line, 2>, 2> lines; // [channel][A, B]
};

// Per-mode low-cut (modes 0-8) and the two-pole tone low-pass.
class ModeToneStage
{
public:
    static constexpr int modeCount = 10;

    void prepare (double sampleRate);
    void reset() noexcept;
    void apply (juce::AudioBuffer<float>& wet, int mode, const ReverbModeTuning& tuning, float damping, int numSamples,
                int numChannels) noexcept;

    // Kept for tests: they check a mode change is installed.
    int installedMode() const noexcept { return installed; }
    // The next apply installs its mode's coefficients again.
    void forgetInstalledMode() noexcept { installed = -1; }

private:
    double sampleRate = 44100.0;
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, modeCount> slots;
    int installed = -1;
    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    std::array<std::array<float, 2>, 2> lowPass{};
};

// Mid/side width and a wet level of 3 x wet.
void applyReverbWidthAndLevel (juce::AudioBuffer<float>& wet, float width, float wetLevel, int numSamples,
                               int numChannels) noexcept;

struct SpringTailSettings
{
    float feedback = 0.0f; // at most 0.995
    float dampingHz = 0.0f;
    float lowHz = 180.0f;
    float dispersion = 0.45f; // 0..0.95
    float inputGain = 1.0f;
    float width = 1.0f;
};

// The spring engine's settings for a block ("Spring" mode); after the engine
// the caller scales the wet channels by 3 x wet.
SpringTailSettings springTailSettings (const ReverbShape& shape, const ReverbModeTuning& tuning) noexcept;

struct PlateTailSettings
{
    float feedback = 0.0f; // at most 0.9995
    float dampingHz = 0.0f;
    float highHz = 10000.0f;
    float lowHz = 100.0f;
    float one = 1.0f;
    float shimmer = 0.0f;
    float inputGain = 1.0f;
    float excursion = 1.0f;
};

// The plate engine's settings for a block: mode 7 "Modulated Hall", mode 8
// "Shimmer", any other the plain plate. loopTime is the engine's loop-time
// figure; after the engine the caller applies width and level.
PlateTailSettings plateTailSettings (int mode, const ReverbShape& shape, const ReverbModeTuning& tuning,
                                     float loopTime) noexcept;

// The "Expanse" mode: four modulated lines mixed by a Hadamard matrix with
// damping and DC blockers; overwrites the wet buffer.
class ExpanseReverbNetwork
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& wet, const ReverbShape& shape, int numSamples, int numChannels) noexcept;

    static float feedbackFor (const ReverbShape& shape) noexcept;
    static float baseFor (const ReverbShape& shape) noexcept;

private:
    struct Line
    {
        std::vector<float> ring;
        int writeIndex = 0;
        float x = 0.0f, y = 1.0f;
        float lowPass = 0.0f, dcOut = 0.0f; // damping state and DC-blocker output
    };

    double sampleRate = 44100.0;
    std::array<Line, 4> lines;
};
