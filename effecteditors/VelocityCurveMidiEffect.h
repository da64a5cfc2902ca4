#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/VelocityCurveMidiState.h"
#include "widgets/UiFrameClock.h"
#include "widgets/VelocityCurveEditor.h"

class VelocityCurveMidiProcessor;

// "midi_velocity_curve": the preset bar, the four-point curve (every step of
// a drag publishes) and "Reset". Recent notes show as fading marks: the rack's refresh
// hands the bound processor in and the editor takes the velocities it has
// not seen.
class VelocityCurveMidiEffect : public MidiRecordEditor<VelocityCurveMidiState>
{
public:
    VelocityCurveMidiEffect();

    VelocityCurveEditor curve;
    juce::TextButton resetButton{"Reset"};
    juce::Label hint{{}, "Drag the dots to shape velocity"};

    // The rack's refresh; a different processor only starts counting.
    void pollProcessorHits (const VelocityCurveMidiProcessor* processor, juce::uint32 nowMs);

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void layoutCollapsedHeader() override;
    void updateEnabledStates() override;
    void visibilityChanged() override;

private:
    void showBody (bool shown);
    const void* seenProcessor = nullptr;
    std::uint32_t seenCount = 0;
};
