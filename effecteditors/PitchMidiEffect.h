#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/PitchMidiState.h"

// "midi_pitch": transpose by semitones or by scale degrees; the amount knob's
// range, caption and step buttons follow the mode.
class PitchMidiEffect : public MidiRecordEditor<PitchMidiState>
{
public:
    PitchMidiEffect();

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
    juce::TextButton down, up;
};
