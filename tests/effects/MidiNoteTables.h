/*
 * Sends a table of note events as one MIDI block through an effect and reads the block back into
 * the same table form, so a test can compare input and output as plain values. The comparison
 * covers all four fields, and the printed form shows the events when a check fails. The channel of
 * an output message is not kept, so these tables cannot show a change of channel.
 */
#pragma once

#include "effects/framework/InternalMidiEffectProcessor.h"

#include <ostream>
#include <tuple>
#include <vector>

namespace EffectTest
{
// A note event of the note-in/note-out tables, on channel 1.
struct Note
{
    int pos;
    bool on;
    int note;
    int velocity;
    bool operator== (const Note& o) const
    {
        return std::tie (pos, on, note, velocity) == std::tie (o.pos, o.on, o.note, o.velocity);
    }
};

inline std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << "{" << n.pos << (n.on ? " on " : " off ") << n.note << " v" << n.velocity << "}";
}

// Runs one block of `in` through the effect and returns its note events.
inline std::vector<Note> runNotes (InternalMidiEffectProcessor& p, const std::vector<Note>& in, int n,
                                   double bpm = 120.0)
{
    juce::MidiBuffer b;
    b.ensureSize (8192);
    for (const auto& e : in)
        b.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8)e.velocity)
                         : juce::MidiMessage::noteOff (1, e.note, (juce::uint8)e.velocity),
                    e.pos);
    p.applyPendingState();
    p.processMidi (b, bpm, 0.0, n);
    std::vector<Note> out;
    for (const auto meta : b)
    {
        const auto m = meta.getMessage();
        // A note-on with velocity 0 comes back as a note-off, and messages that are neither are
        // left out of the result.
        if (m.isNoteOn())
            out.push_back ({meta.samplePosition, true, m.getNoteNumber(), m.getVelocity()});
        else if (m.isNoteOff())
            out.push_back ({meta.samplePosition, false, m.getNoteNumber(), m.getVelocity()});
    }
    return out;
}
} // namespace EffectTest
