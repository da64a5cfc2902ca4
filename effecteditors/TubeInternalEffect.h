#pragma once

#include "effecteditors/CurveVisualizers.h"
#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/TubeState.h"

// "tube": four model buttons, drive, sag and presence over the waveshaper
// curve with the input level's dot; "enabled" follows the slot's mute.
class TubeInternalEffect : public AudioRecordEditor<TubeState>
{
public:
    TubeInternalEffect();
    TubeWaveshaperVisualizer curve;

protected:
    bool mirrorsEnabled() const override { return true; }
    void pushTargets() override;
    // The four model buttons, the three knobs, the curve below them.
    void layoutBody (juce::Rectangle<int> body) override;

public:
    // Each model button shows as on exactly while it is the record's model
    // (none for model 0); no notification.
    void updateModelButtons();
};
