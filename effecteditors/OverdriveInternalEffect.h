#pragma once

#include "effecteditors/CurveVisualizers.h"
#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/OverdriveState.h"

// "overdrive": the model box, drive, tone and gain, over the shaper's curve
// with the input level's dot.
class OverdriveInternalEffect : public AudioRecordEditor<OverdriveState>
{
public:
    OverdriveInternalEffect();
    OverdriveCurveVisualizer curve;

protected:
    // The curve follows the knobs' effective values, so modulation shows.
    void pushTargets() override;
    void boundProcessorChanged() override;
    // The model row, the three knobs in a row, the curve below them.
    void layoutBody (juce::Rectangle<int> body) override;
};
