#pragma once

#include "engine/PitchRenderBackend.h"

// The engine's pitch back end: contours from the shared analysis cache,
// corrections through the render stage. Install it once at start-up.
class PitchCorrectionBackend final : public Virodad::PitchRenderBackend
{
public:
    std::shared_ptr<const void> contourFor (juce::int64 contentKey, const juce::String& signature,
                                            const juce::AudioBuffer<float>& audio, double sampleRate) override;
    void apply (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchRenderPlan& plan,
                const std::shared_ptr<const void>& contour) override;

    // The process-wide back end, installed as the engine's on first call
    // (message thread, before any clip renders).
    static void install();
};
