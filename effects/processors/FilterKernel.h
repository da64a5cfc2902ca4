#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

struct SvfState
{
    double s1 = 0.0, s2 = 0.0;
};

// One tick of a trapezoidal state-variable filter; the character shapes the feedback.
double svfTick (SvfState& state, double x, double g, double k, int type, int character) noexcept;
// The two stage Q values of the 24 dB slope.
std::pair<double, double> filterStageQPair (float resonance, int character, int type) noexcept;

// The "filter" effect's signal path: drive, then one or two SVF stages on channels 0 and 1,
// with the cutoff gliding 5 ms per sample. One owner, the audio thread.
class FilterKernel
{
public:
    void prepare (double sampleRate) noexcept;
    void clear() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float cutoff = 1000.0f, resonance = 0.0f, drive = 0.0f;
    int filterType = 0, slope = 0, character = 0;

    // The damping values of the current settings: {k1, k2}.
    std::pair<double, double> dampings() const noexcept;
    float targetCutoff() const noexcept;

private:
    double sampleRate = 44100.0;
    float smoothedCutoff = 1000.0f, smoothing = 0.0f;
    std::array<SvfState, 4> states{}; // stage 1 L, R, stage 2 L, R
};
