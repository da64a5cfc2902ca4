#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/MicroShiftVisualizer.h"
#include "effects/processors/MicroShiftState.h"

// "microshift": the preset bar, two rows of four knobs and the picture of the
// two shifted copies; "enabled" follows the slot's mute.
class MicroShiftInternalEffect : public AudioRecordEditor<MicroShiftState>
{
public:
    MicroShiftInternalEffect();
    MicroShiftVisualizer picture;

    static constexpr int knobRowHeight = 65, knobRowGap = 3, pictureInset = 2;

protected:
    bool mirrorsEnabled() const override { return true; }
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
};
