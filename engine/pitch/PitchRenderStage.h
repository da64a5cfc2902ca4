#pragma once

#include "engine/pitch/PitchContour.h"
#include "engine/PitchRenderPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The pitch-correction render: the plan becomes a correction curve (cents
// per contour frame) and only the stretches that need it are re-rendered
// through a formant-keeping shifter, crossfaded into the untouched audio.
// Offline: never on the audio thread.
class PitchRenderStage
{
public:
    static void apply (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchRenderPlan& plan,
                       const Virodad::PitchContour& contour);
};

std::vector<float> computeCorrectionCurve (const Virodad::PitchContour& contour, const Virodad::PitchRenderPlan& plan);

void renderCorrectionRegions (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                              const std::vector<float>& curve, int block);

// One stretch in place: the stretcher first, the delay-line shifter when the
// stretch is too short for the stretcher's latency.
void renderPitchCurve (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                       const std::vector<float>& curve, int block);
