#pragma once

#include "effecteditors/SingleKnobEffectComponent.h"
#include "effects/dsp/ExciterKernel.h"
#include "effects/processors/ExciterState.h"

#include <array>

// A 4 kHz reference tone before and after the exciter, two cycles of each.
// The preview runs its own kernel on the message thread, only after the
// amount changed and only when the view paints or is shown.
class ExciterWaveformVisualizer : public EditorVisualizer, public juce::SettableTooltipClient
{
public:
    ExciterWaveformVisualizer();
    bool setAmount (float amount);
    float getAmount() const noexcept { return amount; }
    bool isDirty() const noexcept { return dirty; }
    void renderReference();
    const std::array<float, 25>& getWet() const noexcept { return wet; }
    int getRenderCount() const noexcept { return renders; }

protected:
    void paintPicture (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    ExciterKernel kernel{ExciterKernel::oversampled};
    juce::AudioBuffer<float> reference, work;
    int latency = 0;
    float amount = -1.0f;
    bool dirty = true;
    std::array<float, 25> wet{};
    int renders = 0;
};

// "exciter": the amount knob over the reference-tone view.
class ExciterInternalEffect : public SingleKnobEffectComponent<ExciterState>
{
public:
    ExciterInternalEffect();
    ExciterWaveformVisualizer waveformView;

protected:
    void syncExtraControls() override;
};
