#pragma once

#include "effects/framework/NoteReleasingMidiEffect.h"
#include "effects/framework/NoteStacks.h"
#include "effects/processors/HumanizerMidiState.h"

#include <vector>

// "midi_humanizer": delays note-ons, changes their velocity and lengthens
// notes by amounts drawn from the seeded note hash. Events delayed past the
// block wait in a queue (at most 1024) for a later block.
class HumanizerMidiProcessor : public NoteReleasingMidiEffect<HumanizerMidiState>
{
public:
    static constexpr int maxQueued = 1024;

    HumanizerMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void reset() override;
    void applyPendingState() override;
    void updateFromState() override { pendingStateDirty.store (true); }

    int queuedEventCount() const noexcept { return (int)pending.size(); }

    float timingAmount = 0.0f;
    float timingShift = 0.0f;
    float velocityAmount = 0.0f;
    float velocityShift = 0.0f;
    float lengthAmount = 0.0f;
    float lengthShift = 0.0f;

protected:
    void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void forgetNotes() override;

private:
    struct Offsets
    {
        int delay = 0;
        int lengthening = 0;
    };

    struct Pending
    {
        juce::MidiMessage message;
        int wait = 0;
    };

    void queueOrWrite (const juce::MidiMessage& m, int t, int n);

    double sampleRate = 44100.0;
    int noteCounter = 0;
    NoteStacks<Offsets> stacks;
    std::vector<Pending> pending, nextPending; // both reserved to maxQueued at construction
    juce::MidiBuffer output;
    bool idle = false;
};
