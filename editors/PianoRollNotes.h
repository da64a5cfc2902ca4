#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Virodad
{
// One note as the piano roll edits it; beats from the start of the clip's material.
struct PianoRollNote
{
    int pitch = 60;
    int velocity = 100;
    double start = 0.0;
    double end = 1.0;
    float pan = 0.0f;
    bool muted = false;

    double duration() const noexcept { return end - start; }
};

using PianoRollNoteList = std::vector<PianoRollNote>;

// A clip's notes value (a JSON array of note objects: "note", "velocity",
// "start", "duration", "pan", "muted") into `notes`, replacing what it held.
// Missing fields take the defaults of PianoRollNote (duration 1); numbers are
// clamped (pitch and velocity 0..127, start 0..1e7 beats, 0.001..1e7 beats
// long, pan -1..1); entries that are not objects, and a value that is no array, give
// no notes.
void parseNotesValue (const juce::var& value, PianoRollNoteList& notes);

// The notes as the value parseNotesValue reads back.
juce::var notesValue (const PianoRollNoteList& notes);

// The linked note-on / note-off pairs of an engine clip, in sequence order; a
// note-on without its note-off is left out.
PianoRollNoteList notesFromSequence (const juce::MidiMessageSequence& sequence);

// True when the lists differ in count, or any pair in order differs in pitch
// or velocity, in start or duration by more than 1e-6 beats, in pan by more
// than 1e-4, or in the muted flag.
bool noteListsDiffer (const PianoRollNoteList& a, const PianoRollNoteList& b);
} // namespace Virodad
