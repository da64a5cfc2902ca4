#pragma once

#include "effects/framework/NoteReleasingMidiEffect.h"
#include "effects/framework/NoteStacks.h"
#include "effects/processors/PitchMidiState.h"

// "midi_pitch": transposes every note; each note-off reaches the note its
// note-on became, whatever the transposition is by then.
class PitchMidiProcessor : public NoteReleasingMidiEffect<PitchMidiState>
{
public:
    PitchMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void reset() override;
    void applyPendingState() override;
    void updateFromState() override { pendingStateDirty.store (true); }

    float amount = 0.0f;
    float scaleDegrees = 0.0f;

protected:
    void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void forgetNotes() override { stacks.clear(); }

private:
    NoteStacks<int> stacks; // the played note, or -1 for a dropped note-on
    juce::MidiBuffer output;
};

// "midi_random": moves a share of the notes by a random interval drawn from
// the note hash, so a replay after a reset moves the same notes the same way.
class RandomMidiProcessor : public NoteReleasingMidiEffect<RandomMidiState>
{
public:
    static constexpr int droppedMarker = -2147483647 - 1;

    RandomMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void reset() override;
    void applyPendingState() override;
    void updateFromState() override { pendingStateDirty.store (true); }

    float probability = 25.0f;
    float interval = 7.0f;

protected:
    void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void forgetNotes() override { stacks.clear(); }

private:
    NoteStacks<int> stacks; // the offset applied, or droppedMarker
    juce::MidiBuffer output;
    int noteCounter = 0;
};
