#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/MicroShiftVisualizer.h"
#include "effects/processors/MicroShiftState.h"

#include <array>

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
    // The preset bar sits 4 px below the header, with 3 px under it.
    void layoutPresetRow (juce::Rectangle<int> row) override;

private:
    // A row of at most 65 px: four labelled knobs, then a 3-px gap.
    void layoutKnobRow (juce::Rectangle<int>& area, std::array<const char*, 4> names);
};
