#pragma once

#include "effecteditors/SingleKnobEffectComponent.h"
#include "effects/processors/MaximizeState.h"

#include <vector>

// The contour the maximizer applies at the shown amount and mode, 20 Hz to
// 20 kHz over -24..+24 dB at 48 kHz. The response is computed only when the
// amount, the mode or the point count changed.
class MaximizeContourVisualizer : public EditorVisualizer, public juce::SettableTooltipClient
{
public:
    MaximizeContourVisualizer();
    // True when the values changed (the cache is dropped and a repaint asked for).
    bool setTargets (float amount, int mode);
    float getAmount() const noexcept { return amount; }
    int getMode() const noexcept { return mode; }
    int getResponseComputations() const noexcept { return computations; }
    const std::vector<float>& getResponse() const noexcept { return response; }

protected:
    void paintPicture (juce::Graphics& g) override;

private:
    float amount = 0.0f;
    int mode = 1;
    std::vector<float> response;
    int computations = 0;
};

// "maximize": the amount knob under the "Mode 1" and "Mode 2" buttons, the contour view below.
class MaximizeInternalEffect : public SingleKnobEffectComponent<MaximizeState>
{
public:
    MaximizeInternalEffect();
    void setMode (int mode);
    MaximizeContourVisualizer contourView;
    juce::TextButton& modeButton (int mode) const;

protected:
    void syncExtraControls() override;
    void layoutExtraControls (juce::Rectangle<int>& area) override;

private:
    EditorControls::Control* modes = nullptr;
};
