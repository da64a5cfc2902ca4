#pragma once

// The piano roll's working notes as the store keeps them, and the clip a
// first edit makes when no notes clip is shown ("Track Notes"). Pure.

#include "editors/PianoRollNotes.h"

namespace Virodad
{
// "note", "velocity", "start", "duration" (at least 1/32 beat); "pan" only
// when it is not 0, "muted" only when set.
juce::var storedNotesValue (const PianoRollNoteList& notes);

// The last note end rounded up to a whole beat, at least 1.
double trackNotesClipLength (const PianoRollNoteList& notes);

inline const char* trackNotesClipName() { return "Track Notes"; }
} // namespace Virodad
