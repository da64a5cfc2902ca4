/*
 * Converts piano roll notes between a JSON value, the editor's list and a MIDI sequence, and
 * compares two lists within tolerances. JSON holds a duration where the list holds an end, so
 * reading adds the start and writing subtracts it; the comparison's tolerances absorb the rounding
 * this leaves. The functions share no state.
 */
#include "editors/PianoRollNotes.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
constexpr double maxNoteBeat = 1.0e7;
} // namespace

void parseNotesValue (const juce::var& value, PianoRollNoteList& notes)
{
    // Cleared before the type check, so a value that is no array leaves an empty list and not the
    // previous notes.
    notes.clear();
    const auto* list = value.getArray();
    if (list == nullptr)
        return;

    notes.reserve ((size_t)list->size());
    for (const auto& entry : *list)
    {
        if (!entry.isObject())
            continue;
        PianoRollNote note;
        // Clamped rather than rejected: a hand-edited file still opens.
        note.pitch = juce::jlimit (0, 127, readJsonInt (entry, "note", 60));
        note.velocity = juce::jlimit (0, 127, readJsonInt (entry, "velocity", 100));
        // Far enough for any song, near enough that a length still adds to the start.
        note.start = juce::jlimit (0.0, maxNoteBeat, readJsonDouble (entry, "start", 0.0));
        // Built on the clamped start, so the end stays behind it: start 2 with duration 0 ends at
        // 2.001.
        note.end = note.start + juce::jlimit (0.001, maxNoteBeat, readJsonDouble (entry, "duration", 1.0));
        note.pan = (float) juce::jlimit (-1.0, 1.0, readJsonDouble (entry, "pan", 0.0));
        note.muted = readJsonBool (entry, "muted", false);
        notes.push_back (note);
    }
}

juce::var notesValue (const PianoRollNoteList& notes)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int)notes.size());
    for (const auto& n : notes)
    {
        // The var made below takes a counted reference, which deletes the object when the last one
        // goes.
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", n.pitch);
        o->setProperty ("velocity", n.velocity);
        o->setProperty ("start", n.start);
        o->setProperty ("duration", n.duration());
        o->setProperty ("pan", n.pan);
        o->setProperty ("muted", n.muted);
        list.add (juce::var (o));
    }
    return list;
}

PianoRollNoteList notesFromSequence (const juce::MidiMessageSequence& sequence)
{
    PianoRollNoteList notes;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* on = sequence.getEventPointer (i);
        // The link comes from the sequence's updateMatchedPairs; unmatched note-ons have none. A
        // note-on with velocity 0 is a note-off to isNoteOn.
        if (!on->message.isNoteOn() || on->noteOffObject == nullptr)
            continue;
        PianoRollNote note;
        note.pitch = on->message.getNoteNumber();
        note.velocity = on->message.getVelocity();
        // Time stamps are copied unscaled, so the sequence must already be timed in beats.
        note.start = on->message.getTimeStamp();
        note.end = on->noteOffObject->message.getTimeStamp();
        notes.push_back (note);
    }
    return notes;
}

bool noteListsDiffer (const PianoRollNoteList& a, const PianoRollNoteList& b)
{
    if (a.size() != b.size())
        return true;
    // Pairs go by position, so the same notes in another order can count as a change.
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        // Negated comparisons, so a NaN on either side counts as a change.
        if (x.pitch != y.pitch || x.velocity != y.velocity || !(std::abs (x.start - y.start) <= 1e-6) ||
            !(std::abs (x.duration() - y.duration()) <= 1e-6) || !(std::abs (x.pan - y.pan) <= 1e-4) ||
            x.muted != y.muted)
            return true;
    }
    return false;
}
} // namespace Virodad
