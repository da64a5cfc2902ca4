#pragma once

#include "engine/pitch/PitchContour.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// A small time-domain shifter: two Hann-windowed taps sweeping a delay line.
// The fallback of the correction render for stretches too short for the
// stretcher; passes audio untouched while the correction is under half a cent.
class DelayLinePitchShifter
{
public:
    DelayLinePitchShifter();

    void setSampleRate (double rate);
    void setSmoothingMs (float ms);
    void setTargetCents (float cents);
    void reset();

    void processSample (float& left, float& right);

    static constexpr int latencySamples = 544;

private:
    static constexpr int size = 4096;
    float readTap (const std::array<float, size>& line, double delay) const;
    void updateCoefficient();

    double sampleRate = 44100.0;
    std::array<float, size> left {}, right {};
    int writeIndex = 0;
    double phaseA = 0.0, phaseB = 0.5;
    bool tapsRunning = false;
    float targetCents = 0.0f, currentCents = 0.0f;
    float smoothingMs = 5.0f, coefficient = 0.0f;
    float ratioCents = 1e9f, ratio = 1.0f;
};

// Renders the buffer in place along the correction curve (cents per contour
// frame), latency removed so the output lines up with the input. Only the
// first two channels are shifted.
void renderWithDelayLineShifter (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                                 const std::vector<float>& curve, int block);
