#pragma once

#include "engine/PitchRenderPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// What the engine asks of the pitch-correction back end, which lives with
// the sample editor: the engine declares it, the back end installs itself at
// start-up. Without one, pitch edits are not rendered (the clip plays its
// unpitched audio).
namespace Virodad
{
class PitchRenderBackend
{
public:
    virtual ~PitchRenderBackend() = default;

    // The pitch contour of the buffer, cached by content key and signature;
    // null or empty means there is nothing to render. Any thread.
    virtual std::shared_ptr<const void> contourFor (juce::int64 contentKey, const juce::String& signature,
                                                    const juce::AudioBuffer<float>& audio, double sampleRate) = 0;

    // Renders the plan's corrections into the buffer in place.
    virtual void apply (juce::AudioBuffer<float>& audio, double sampleRate, const PitchRenderPlan& plan,
                        const std::shared_ptr<const void>& contour) = 0;
};

// Installed once at start-up (message thread) before any clip renders;
// null removes it. The caller keeps it alive while installed.
void setPitchRenderBackend (PitchRenderBackend* backend) noexcept;
PitchRenderBackend* getPitchRenderBackend() noexcept;
} // namespace Virodad
