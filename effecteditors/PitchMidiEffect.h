#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/PitchTransposeVisualizer.h"
#include "effects/processors/PitchMidiState.h"

// "midi_pitch": transpose by semitones or by scale degrees; the amount knob's
// range, caption and step buttons follow the mode. The preview takes the
// new shift before the state is reported, so both tell the same story.
class PitchMidiEffect : public MidiRecordEditor<PitchMidiState>
{
public:
    PitchMidiEffect();

    PitchTransposeVisualizer& getPreview() noexcept { return preview; }
    // The preview's shift in semitones: degrees count steps of the major scale.
    static int effectiveShift (const PitchMidiState& state) noexcept;

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void updateEnabledStates() override
    {
        MidiRecordEditor::updateEnabledStates();
        pushTargets();
    }

private:
    void step (int direction);
    void refreshTransposeDisplay();
    void updateAmountKnobMode();
    juce::TextButton down, up;
    PitchTransposeVisualizer preview;
};
