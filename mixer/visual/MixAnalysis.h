#pragma once

#include <vector>

// What the visual mixer measures of one track's recent output: level,
// spectral centre and range, balance and stereo width. A pure function of
// the samples; message thread (it reads copies taken from the analysis tap).
namespace Virodad::VisualMixer
{
struct MixAnalysisResult
{
    bool valid = false;
    float levelDb = -100.0f;     // RMS of both channels
    float centroidHz = 1000.0f;  // energy-weighted centre on a log-frequency axis
    float lowHz = 20.0f, highHz = 20480.0f; // where the energy between 10 % and 90 % lies
    float pan = 0.0f;            // -1 all left .. 1 all right, by channel energy
    float width = 0.0f;          // 0 the same in both channels (mono) .. 1 unrelated channels
};

struct MixAnalysisSettings
{
    int bandsPerOctave = 3;              // 1..6
    double smoothingSeconds = 0.75;      // 0.1..2
    double silenceTimeoutSeconds = 0.2;  // 0.1..3
    double silenceThresholdDb = -80.0;   // -90..-30; quieter than this is no measurement
};

// The settings with every value inside its range.
MixAnalysisSettings clampedSettings (MixAnalysisSettings settings);

// n frames of both channels at the given rate; n is rounded down to a power of two for the spectrum.
MixAnalysisResult analyseMix (const float* left, const float* right, int n, double sampleRate,
                              const MixAnalysisSettings& settings = {});
} // namespace Virodad::VisualMixer
