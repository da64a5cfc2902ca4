/*
 * Connects the pitch render hook to this analysis and render code. contourFor hands out a cached
 * contour as an untyped pointer, and apply casts it back, so apply must be given only pointers
 * that came from contourFor.
 */
#include "engine/pitch/PitchCorrectionBackend.h"

#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchRenderStage.h"

std::shared_ptr<const void> PitchCorrectionBackend::contourFor (juce::int64 contentKey, const juce::String& signature,
                                                                const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto contour = PitchAnalysisCache::instance().getOrCompute (contentKey, signature, audio, sampleRate);
    // A clip with no frames yields null, which apply takes as nothing to do.
    if (contour == nullptr || contour->frames.empty())
        return {};
    return contour;
}

void PitchCorrectionBackend::apply (juce::AudioBuffer<float>& audio, double sampleRate,
                                    const Virodad::PitchRenderPlan& plan, const std::shared_ptr<const void>& contour)
{
    if (contour != nullptr)
        PitchRenderStage::apply (audio, sampleRate, plan, *static_cast<const Virodad::PitchContour*> (contour.get()));
}

void PitchCorrectionBackend::install()
{
    // Static, so the registered pointer stays valid after install returns.
    static PitchCorrectionBackend backend;
    Virodad::setPitchRenderBackend (&backend);
}
