/*
 * Rewrites the note numbers of a MIDI stream, by a common transposition in one processor and by a
 * hashed offset per note in the other. Each note-on records its outcome in the stacks, and the
 * matching note-off takes it from there, so changed settings cannot separate the two. Events are
 * collected in output, which is then swapped with the caller's buffer. applyPendingState copies a
 * new state into the floats that modulation writes, while the scale modes are read from the state
 * at each render.
 */
#include "effects/processors/PitchMidiProcessor.h"

#include "effects/framework/NoteHash.h"

#include <cmath>

namespace
{
constexpr int midiReserveBytes = 4096;

int channelOf (const juce::MidiMessage& m) noexcept
{
    // getChannel gives 0 for a message without a channel; the limit keeps the stack index valid.
    return juce::jlimit (1, 16, m.getChannel());
}

int noteOf (const juce::MidiMessage& m) noexcept
{
    return juce::jlimit (0, 127, m.getNoteNumber());
}

// Controllers 120 and 123 forget the channel's notes (every channel for a
// message without one); true when m was one of them.
template <typename Stacks> bool forgetOnAllNotesOff (const juce::MidiMessage& m, Stacks& stacks) noexcept
{
    if (!m.isController() || (m.getControllerNumber() != 120 && m.getControllerNumber() != 123))
        return false;
    const int c = m.getChannel();
    if (c >= 1 && c <= 16)
        stacks.clearChannel (c);
    else
        stacks.clear();
    return true;
}
} // namespace

PitchMidiProcessor::PitchMidiProcessor()
{
    addModulatableParameter ("amount", &amount, -128.0f, 128.0f);
    addModulatableParameter ("scaleDegrees", &scaleDegrees, -30.0f, 30.0f);
}

void PitchMidiProcessor::prepareToPlay (double)
{
    output.ensureSize (midiReserveBytes);
    reserveReleaseBuffer (midiReserveBytes);
}

void PitchMidiProcessor::reset()
{
    stacks.clear();
    requestRelease();
}

void PitchMidiProcessor::applyPendingState()
{
    // Cleared before the state is fetched, so a newer state raises it again. Without a new state
    // the modulated values stay as they are.
    if (!pendingStateDirty.exchange (false))
        return;
    const auto& s = acquireLatestState();
    amount = (float)s.semitones;
    scaleDegrees = (float)s.scaleDegrees;
}

void PitchMidiProcessor::renderMidi (juce::MidiBuffer& midi, double, double, int)
{
    const auto& s = acquireLatestState();
    // Mode 1 counts in major scale steps, other modes in semitones. Modulated values are rounded
    // to the nearest whole step: 2.4 gives 2.
    const int offset = s.mode == 1
                           ? majorScaleStepsToSemitones (juce::jlimit (-30, 30, (int)std::lround (scaleDegrees)))
                           : juce::jlimit (-128, 128, (int)std::lround (amount));

    output.clear();
    for (const auto meta : midi)
    {
        auto m = meta.getMessage();
        const int pos = meta.samplePosition;
        if (m.isNoteOn())
        {
            const int c = channelOf (m), k = noteOf (m);
            const int t = k + offset;
            if (t >= 0 && t <= 127)
            {
                stacks.push (c, k, t);
                m.setNoteNumber (t);
                output.addEvent (m, pos);
            }
            else
            {
                // Records the drop so that the note-off is dropped too. Note 120 moved by 12 would
                // be 132, so -1 is stored and fails the range test below when it is popped.
                stacks.push (c, k, -1);
            }
        }
        else if (m.isNoteOff() || m.isAftertouch())
        {
            const int c = channelOf (m), k = noteOf (m);
            int t = k + offset;
            int stored = 0;
            // Aftertouch only peeks, because the note is still held and its note-off needs the
            // entry. With no entry, the current transposition stands.
            if (m.isAftertouch() ? stacks.peek (c, k, stored) : stacks.pop (c, k, stored))
                t = stored;
            if (t >= 0 && t <= 127)
            {
                m.setNoteNumber (t);
                output.addEvent (m, pos);
            }
        }
        else
        {
            forgetOnAllNotesOff (m, stacks);
            output.addEvent (m, pos);
        }
    }
    // Exchanges the contents, so output then holds the incoming events until the next render
    // clears it.
    midi.swapWith (output);
}

RandomMidiProcessor::RandomMidiProcessor()
{
    addModulatableParameter ("probability", &probability, 0.0f, 100.0f);
    addModulatableParameter ("interval", &interval, 1.0f, 48.0f);
}

void RandomMidiProcessor::prepareToPlay (double)
{
    stacks.clear();
    // The count is part of the note hash, so starting from 0 makes the same notes draw the same
    // offsets again.
    noteCounter = 0;
    output.ensureSize (midiReserveBytes);
    reserveReleaseBuffer (midiReserveBytes);
}

void RandomMidiProcessor::reset()
{
    stacks.clear();
    noteCounter = 0;
    requestRelease();
}

void RandomMidiProcessor::applyPendingState()
{
    if (!pendingStateDirty.exchange (false))
        return;
    const auto& s = acquireLatestState();
    probability = s.probability;
    interval = (float)s.interval;
}

void RandomMidiProcessor::renderMidi (juce::MidiBuffer& midi, double, double, int)
{
    const auto& s = acquireLatestState();
    // Values that are not finite are caught before limiting and rounding: the probability becomes
    // 0, the interval 1.
    const float p = std::isfinite (probability) ? juce::jlimit (0.0f, 100.0f, probability) : 0.0f;
    const int d = juce::jlimit (1, 48, std::isfinite (interval) ? (int)std::lround (interval) : 1);

    output.clear();
    for (const auto meta : midi)
    {
        auto m = meta.getMessage();
        const int pos = meta.samplePosition;
        if (m.isNoteOn())
        {
            const int c = channelOf (m), k = noteOf (m);
            // Counts each note-on, including those dropped or passed unchanged, so a repeated key
            // gets a new hash.
            const auto n = (std::uint32_t)noteCounter++;
            // A full stack has no room to record an offset, so the note passes unchanged.
            if (stacks.size (c, k) >= NoteStacks<int>::depth)
            {
                output.addEvent (m, pos);
                continue;
            }
            int offset = 0;
            const auto h = noteHashMix (((std::uint32_t)c * 0xC2B2AE3Du) ^ ((std::uint32_t)k * 0x85EBCA77u) ^
                                        (n * 0x27D4EB2Fu) ^ 0x9E3779B1u);
            // At 100 the draw is not consulted; at 0 the strict comparison leaves the note alone
            // even for a draw of 0.
            if (p >= 100.0f || p / 100.0f > noteHashUnit (noteHashDraw (h, 0x12345678u)))
            {
                // Maps a second draw evenly around zero: with d 7 the remainder is 0..14 and w is
                // -7..7. As 0 is included, a chosen note can stay where it is.
                const auto v = noteHashDraw (h, 0x596F0DDFu) % (std::uint32_t) (2 * d + 1);
                const int w = (int)v - d;
                offset = s.scaleMode ? majorScaleStepsToSemitones (w) : w;
            }
            const int t = k + offset;
            if (t >= 0 && t <= 127)
            {
                stacks.push (c, k, offset);
                m.setNoteNumber (t);
                output.addEvent (m, pos);
            }
            else
            {
                // Here -1 is a real offset, so a dropped note needs a marker outside the offsets'
                // range.
                stacks.push (c, k, droppedMarker);
            }
        }
        else if (m.isNoteOff())
        {
            const int c = channelOf (m), k = noteOf (m);
            int offset = 0;
            if (!stacks.pop (c, k, offset))
            {
                output.addEvent (m, pos);
                continue;
            }
            // Tested before the offset is added; otherwise the marker would come out as a note-off
            // for note 0.
            if (offset == droppedMarker)
                continue;
            if (k + offset < 128)
                m.setNoteNumber (juce::jmax (0, k + offset));
            output.addEvent (m, pos);
        }
        else
        {
            forgetOnAllNotesOff (m, stacks);
            output.addEvent (m, pos);
        }
    }
    midi.swapWith (output);
}
