#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/RandomScatterVisualizer.h"
#include "effects/processors/PitchMidiState.h"

// "midi_random": the share of notes moved, the largest move and whether it
// counts scale steps.
class RandomMidiEffect : public MidiRecordEditor<RandomMidiState>
{
public:
    RandomMidiEffect();

    RandomScatterVisualizer& getPreview() noexcept { return preview; }
    // The content height (from 2 px below the top to 4 px above the bottom)
    // from which the preview band is shown.
    static constexpr int previewRoomHeight = 298;

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override
    {
        updateIntervalSuffix();
        preview.setSettings (record.probability, record.interval, record.scaleMode);
    }

private:
    // The interval counts scale degrees while "Scale" is on, else semitones.
    void updateIntervalSuffix();
    RandomScatterVisualizer preview;
};
