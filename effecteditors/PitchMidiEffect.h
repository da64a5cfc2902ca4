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
    ~PitchMidiEffect() override;

    PitchTransposeVisualizer& getPreview() noexcept { return preview; }
    // The preview's shift in semitones: degrees count steps of the major scale.
    static int effectiveShift (const PitchMidiState& state) noexcept;
    // The amount in words: "Unison", "+3 deg", "+1 oct", "-7 st".
    static juce::String intervalReadoutText (const PitchMidiState& state);
    const juce::Label& getReadout() const noexcept { return readout; }
    const juce::TextButton& getOctaveDown() const noexcept { return down; }
    const juce::TextButton& getOctaveUp() const noexcept { return up; }
    // The content height (from 2 px below the top to 4 px above the bottom)
    // from which the preview band is shown.
    static constexpr int previewRoomHeight = 310;

    void resized() override;

protected:
    void pushTargets() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void updateEnabledStates() override;

private:
    void step (int direction);
    void refreshTransposeDisplay();
    void updateAmountKnobMode();
    void updateIntervalReadout();
    void applyOwnControlRules();
    juce::TextButton down, up;
    juce::Label readout;
    PitchTransposeVisualizer preview;
};
