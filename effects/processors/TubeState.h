#pragma once

#include <juce_core/juce_core.h>

// The "tube" effect's state record; models 0 "None", 1 "Warm", 2 "Crunch", 3 "Air", 4 "Hot".
struct TubeState
{
    bool enabled = true;
    int model = 1;
    float drive = 0.5f;
    float sag = 0.35f;
    float presence = 0.5f;

    void limit() noexcept;
    static TubeState fromVar (const juce::var& v);
    juce::var toVar() const;
};

struct TubeModelParameters
{
    float inputGain, driveScale, hardness, bias, outputFactor;
    bool clean; // passes the signal unchanged
};

const TubeModelParameters& tubeModelParameters (int model) noexcept;
// The saturation curve's gain for a model and drive, as the editor draws it.
float tubeModelCurveAt (int model, float drive) noexcept;
// The steady shaping curve for an input in -1..1: what the editor draws, with
// the supply's sag taken as constant (the processor lets it follow the signal).
float tubeTransferCurve (float x, int model, float drive, float shape) noexcept;
