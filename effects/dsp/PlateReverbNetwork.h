#pragma once

#include "effects/dsp/GrainPitchShifter.h"
#include "effects/dsp/ReverbDelayLine.h"
#include "effects/dsp/ReverbModeRoutines.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The figure-eight plate tank (delays given at 29761 Hz) with modulated tank
// delays, its own filters and an optional octave shimmer. Every buffer is
// sized in prepare for the largest size (2.2) and modulation (9 ms), so a
// size or parameter change never allocates.
class PlateReverbNetwork
{
public:
    void prepare (double sampleRate);
    void clear() noexcept;
    // 1.0 or 2.2 (clamped to 1..2.2); a changed size clears the plate.
    void setSize (float size) noexcept;
    float getSize() const noexcept { return size; }
    // The loop-time figure of the decay cap.
    float loopTime() const noexcept { return 0.7254124f * size; }
    // The wet channels (both of the working buffer) in place; width and level are the caller's.
    void process (const PlateTailSettings& settings, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

private:
    enum Line
    {
        in142,
        in107,
        in379,
        in277,
        ap672,
        line4453,
        ap1800,
        line3720,
        ap908,
        line4217,
        ap2656,
        line3163,
        lineCount
    };
    void applySize() noexcept;
    int tap (int length) const noexcept;
    float coefficient (float hz) const noexcept;

    double sampleRate = 44100.0;
    float scale = 44100.0f / 29761.0f;
    float size = 1.0f;
    float excursion = 0.0f; // samples, for the two modulated all-passes
    std::array<ReverbDelayLine, lineCount> lines;
    std::array<ReverbPhasor, 4> lfo;
    float inputLowPass = 0.0f;
    std::array<std::array<float, 2>, 2> tankLowPass{};
    std::array<float, 2> tankHighPass{};
    std::array<float, 2> shimmerLowPass{};
    std::array<GrainPitchShifter, 4> shifters; // left: x4, x2; right: x4, x2
};

// Three recirculating lines, each with 120 first-order all-passes, for the
// dispersive chirp of a spring. Sized in prepare.
class SpringReverbNetwork
{
public:
    static constexpr int sections = 120;

    void prepare (double sampleRate);
    void clear() noexcept;
    // Both wet channels in place, then 3 x wet.
    void process (const SpringTailSettings& settings, float wet, juce::AudioBuffer<float>& buffer, int numChannels,
                  int numSamples) noexcept;

private:
    struct SpringLine
    {
        ReverbDelayLine line;
        float base = 8.0f, depth = 0.0f;
        ReverbPhasor lfo;
        std::array<float, sections> x1{}, y1{};
        float lowPass1 = 0.0f, lowPass2 = 0.0f, highPass = 0.0f;
    };
    double sampleRate = 44100.0;
    std::array<SpringLine, 3> springs;
};
