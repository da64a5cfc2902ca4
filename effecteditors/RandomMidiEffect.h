#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/PitchMidiState.h"

// "midi_random": the share of notes moved, the largest move and whether it
// counts scale steps.
class RandomMidiEffect : public MidiRecordEditor<RandomMidiState>
{
public:
    RandomMidiEffect();

protected:
    void pushTargets() override { updateIntervalSuffix(); }

private:
    // The interval counts scale degrees while "Scale" is on, else semitones.
    void updateIntervalSuffix();
};
