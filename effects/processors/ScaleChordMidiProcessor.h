#pragma once

#include "effects/framework/NoteReleasingMidiEffect.h"
#include "Common/MidiEffectRoutines.h"
#include "effects/processors/ScaleChordMidiState.h"

#include <array>
#include <cstdint>
#include <vector>

// "midi_scale_chord": snaps played notes to the key's scale or turns each one
// into a chord of stacked thirds, strummed and humanized. A played note-off
// releases exactly what its note-on produced; a count per output pitch keeps
// shared chord tones sounding until their last chord ends.
class ScaleChordMidiProcessor : public NoteReleasingMidiEffect<ScaleChordMidiState>
{
public:
    static constexpr int maxQueued = Virodad::ChordVoices::maxPending;

    ScaleChordMidiProcessor();

    void prepareToPlay (double sampleRate) override;
    void reset() override;
    void applyPendingState() override;
    void updateFromState() override { pendingStateDirty.store (true); }

    float richness = 0.0f;
    float bassOctaves = 0.0f;
    float strumMs = 0.0f;
    float humanizeMs = 0.0f;

protected:
    void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void forgetNotes() override;

private:
    struct Chord : Virodad::ChordNoteRecord
    {
        bool active = false;
    };
    struct Settings
    {
        int rootKey, scale, mode, bassOctaves;
        float richness, strumMs, humanizeMs;
    };

    // The chord (or the snapped note) of one note-on at sample e of an n-sample block, into out.
    void generateForNoteOn (const juce::MidiMessage& noteOn, int e, int n, juce::MidiBuffer& out, const Settings& s);
    void release (int c, int k, int velocity, int e, int n);
    void writeNoteOn (const juce::MidiMessage& m, int at, int n) { Virodad::emitNoteOnOnce (voices, m, at, n, output); }
    std::uint8_t& soundingCount (int c, int note) noexcept { return voices.soundingCount (c, note); }
    Chord& chord (int c, int k) noexcept { return chords[(size_t)((c - 1) * 128 + k)]; }

    double sampleRate = 44100.0;
    int noteCounter = 0;
    std::vector<Chord> chords; // 16 x 128, sized at construction
    Virodad::ChordVoices voices;
    int activeChords = 0;
    std::vector<Virodad::PendingChordNote> nextPending;
    juce::MidiBuffer output;
};
