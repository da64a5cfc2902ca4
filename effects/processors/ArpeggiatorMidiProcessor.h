/*
 * Declares a MIDI effect that plays held keys as an arpeggio. State changes come in through atomic
 * flags, applyPendingState copies the new settings into the modulatable floats, and renderMidi
 * turns those into a clamped per-block copy that the step clock reads.
 */
#pragma once

#include "Common/MidiEffectRoutines.h"
#include "effects/framework/NoteReleasingMidiEffect.h"
#include "effects/processors/ArpeggiatorMidiState.h"
#include "effects/processors/ArpeggiatorTables.h"

#include <atomic>
#include <cstdint>
#include <vector>

// "midi_arpeggiator": swallows note-ons and note-offs, keeps the held notes
// and plays them back step by step (or as groove chords). Its step clock
// starts with the first key and stops with the last one released.
class ArpeggiatorMidiProcessor : public NoteReleasingMidiEffect<ArpeggiatorMidiState>
{
public:
    static constexpr int maxPattern = 512;

    ArpeggiatorMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void reset() override;
    void applyPendingState() override;
    void updateFromState() override
    {
        // Only flags are raised here; the settings are copied in applyPendingState and the pattern
        // is rebuilt in runSteps.
        pendingStateDirty.store (true);
        rebuildPattern.store (true);
    }

    // The constructor registers these by address, so modulation can write to them directly and
    // renderMidi cannot rely on their range.
    float rateMs = 150.0f;
    float syncDivision = 3.0f;
    float octaveRange = 2.0f;

protected:
    void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void forgetNotes() override;

private:
    struct Held
    {
        // count is the number of note-ons still waiting for a note-off.
        int note, channel, count, velocity;
    };
    struct PatternNote
    {
        int note, channel, velocity;
    };
    struct Block
    {
        ArpeggiatorMidiState state;
        double bpm = 120.0;
        int numSamples = 0;
    };

    void trackHeldNote (const juce::MidiMessage& m);
    void runSteps (int from, int to, const Block& b);
    void flushPendingNoteOffs (int at, int numSamples);
    void start (const PatternNote& p, float velocityScale, int at, int numSamples);
    int nextIndex (int mode);

    double sampleRate = 44100.0;
    std::vector<Held> held;
    std::vector<PatternNote> pattern;
    std::vector<Virodad::SoundingMidiNote> sounding;
    juce::MidiBuffer output;
    // samplesToNextStep and gateLeft are samples still to run, kept between blocks.
    int stepIndex = 0, samplesToNextStep = 0, gateLeft = 0, grooveStep = 0;
    int lastGroove = -1, lastOctaveRange = -1;
    bool directionUp = true, restart = true;
    std::atomic<bool> rebuildPattern{true};
    std::uint32_t randomState = 12345u;
};
