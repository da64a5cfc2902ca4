#pragma once

// Note-on output shared by the MIDI effects: the arpeggiator's step notes and
// the chord generator's strummed chord tones. Audio thread; they allocate only
// if their caller did not reserve the lists' capacity.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Virodad
{
struct MidiNoteOn
{
    int note = 0, channel = 1;
    int velocity = 100;
};

struct SoundingMidiNote
{
    int note = 0, channel = 1;
};

// The arpeggiator's note-on: notes 0..127 only, velocity × scale rounded and
// kept within 1..127, at the position kept inside the block. The note joins
// `sounding` (up to 512 entries) for its later note-off.
void arpEmitNoteOn (std::vector<SoundingMidiNote>& sounding, juce::MidiBuffer& buffer, const MidiNoteOn& note,
                    float velocityScale, int samplePosition, int blockLength);

// The notes one played key turned into, each with the id of its queued
// note-on (0: sounded at once, -1: the queue was full).
struct ChordNoteRecord
{
    static constexpr int maxNotes = 8;
    int count = 0;
    std::array<std::uint8_t, maxNotes> notes{};
    std::array<int, maxNotes> ids{};
};

struct PendingChordNote
{
    juce::MidiMessage message;
    int due = 0; // sample position, relative to the current block
    int id = 0;
};

// The chord generator's voices: note-ons waiting for their strum or humanise
// delay, and per channel and note how many chords sound it.
struct ChordVoices
{
    static constexpr int maxPending = 256;
    std::vector<PendingChordNote> pending; // the owner reserves maxPending
    int nextNoteId = 1;                    // never 0 or -1
    std::array<std::uint8_t, 16 * 128> sounding{};

    std::uint8_t& soundingCount (int channel, int note) noexcept
    {
        return sounding[(size_t)((juce::jlimit (1, 16, channel) - 1) * 128 + juce::jlimit (0, 127, note))];
    }
};

// A chord tone's note-on reaching the output: only the first sounding
// instance of a channel and note is sent; the count saturates at 255.
void emitNoteOnOnce (ChordVoices& voices, const juce::MidiMessage& noteOn, int position, int blockLength,
                       juce::MidiBuffer& buffer);

// One chord tone: queued when scheduled after its trigger, else sounded now;
// appended to the chord with its id. A chord holding eight notes takes no more
// (returns false).
bool scaleChordEmitNoteOn (ChordVoices& voices, ChordNoteRecord& chord, int channel, int note, float velocity,
                           int triggerPosition, int scheduledPosition, int blockLength, juce::MidiBuffer& buffer);
} // namespace Virodad
