/*
 * Turns note requests into MIDI note-ons with bounded channel, velocity and position. Arpeggiator
 * notes go straight to the buffer and into a list of sounding notes. Chord tones either go out
 * through a per-key count or wait in the pending queue, and the chord record keeps an id that
 * tells which happened.
 */
#include "Common/MidiEffectRoutines.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr size_t maxSounding = 512;

// The float is limited before rounding because lround has no defined result for values outside its
// range. NaN and infinities give 1.
int limitedVelocity (float v) noexcept
{
    return std::isfinite (v) ? juce::jlimit (1, 127, (int)std::lround (juce::jlimit (-1000.0f, 1000.0f, v))) : 1;
}

// In a block of 64 samples, position 70 becomes 63; an empty block gives 0.
int insideBlock (int position, int blockLength) noexcept
{
    return juce::jlimit (0, juce::jmax (0, blockLength - 1), position);
}
} // namespace

void arpEmitNoteOn (std::vector<SoundingMidiNote>& sounding, juce::MidiBuffer& buffer, const MidiNoteOn& note,
                    float velocityScale, int samplePosition, int blockLength)
{
    if (note.note < 0 || note.note > 127)
        return;
    const int channel = juce::jlimit (1, 16, note.channel);
    const int v = limitedVelocity ((float)note.velocity * velocityScale);
    buffer.addEvent (juce::MidiMessage::noteOn (channel, note.note, (juce::uint8)v),
                     insideBlock (samplePosition, blockLength));
    if (sounding.size() < maxSounding)
        sounding.push_back ({note.note, channel});
}

void emitNoteOnOnce (ChordVoices& voices, const juce::MidiMessage& noteOn, int position, int blockLength,
                       juce::MidiBuffer& buffer)
{
    // A reference into the voices' table, so the increment below is kept for later calls.
    auto& count = voices.soundingCount (noteOn.getChannel(), noteOn.getNoteNumber());
    if (count == 0)
        buffer.addEvent (noteOn, insideBlock (position, blockLength));
    if (count < 255)
        ++count;
}

bool scaleChordEmitNoteOn (ChordVoices& voices, ChordNoteRecord& chord, int channel, int note, float velocity,
                           int triggerPosition, int scheduledPosition, int blockLength, juce::MidiBuffer& buffer)
{
    // Checked before anything is queued or sounded, so a refused tone leaves no trace.
    if (chord.count >= ChordNoteRecord::maxNotes)
        return false;
    const int ch = juce::jlimit (1, 16, channel);
    const int n = juce::jlimit (0, 127, note);
    const auto on = juce::MidiMessage::noteOn (ch, n, (juce::uint8)limitedVelocity (velocity));
    int id = 0;
    if (scheduledPosition > triggerPosition)
    {
        if ((int)voices.pending.size() < ChordVoices::maxPending)
        {
            // The same id goes into the queue entry and the chord record, which ties the two
            // together.
            id = voices.nextNoteId;
            // Wraps through the negative ids; 0 and -1 mean "sounding" and "not queued".
            auto next = (std::int32_t)((std::uint32_t)id + 1u);
            // The addition is unsigned because signed overflow is undefined. After 2147483647
            // comes -2147483648, and after -2 comes 1.
            while (next == 0 || next == -1)
                next = (std::int32_t)((std::uint32_t)next + 1u);
            voices.nextNoteId = next;
            voices.pending.push_back ({on, scheduledPosition, id});
        }
        else
            id = -1;
    }
    else
        emitNoteOnOnce (voices, on, triggerPosition, blockLength, buffer);
    // Stores the limited note number, the one the message carries, even when the queue was full.
    chord.notes[(size_t)chord.count] = (std::uint8_t)n;
    chord.ids[(size_t)chord.count] = id;
    ++chord.count;
    return true;
}
} // namespace Virodad
