#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
struct NoteJsonOptions
{
    double offset = 0.0; // added to every start
    bool includeChannel = false;
    double defaultDuration = 1.0;    // for a note-on without a note-off ...
    bool useDefaultDuration = false; // ... when set; otherwise such notes are left out
};

// One object per note-on (velocity above 0), in sequence order: "note",
// "velocity", "channel" (on request), "start", "duration" (at least 1/32 beat).
juce::var notesToJson (const juce::MidiMessageSequence& notes, const NoteJsonOptions& options);

// The reverse, into `out` (cleared first): every entry becomes a linked
// note-on / note-off pair ("start" and "duration" in beats, "velocity" 1..127,
// "channel" 1..16, defaultChannel when absent); what an entry lacks, or all of
// it when it is no object, takes the defaults (note 60, velocity 100, start 0,
// duration 1). Muted entries, and a value that is no array, give no notes.
void notesFromJson (const juce::var& notes, juce::MidiMessageSequence& out, int defaultChannel);
} // namespace Virodad
