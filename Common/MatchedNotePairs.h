#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// Links every note-on to its note-off, per channel and note, the earliest
// unmatched note-on first, as MIDI readers pair a note held across a repeat
// of its pitch (a note-on with velocity 0 counts as a note-off). Earlier
// links are replaced; note-ons left without a note-off are unlinked. One
// pass over the events.
void updateMatchedNotePairs (juce::MidiMessageSequence& sequence);

// A copy of a time-ordered sequence with each note-on linked to the copy of
// the note-off its original links to. JUCE's copy looks for every note-off
// from its note-on onwards, which takes hours for a million held notes; this
// is one pass.
juce::MidiMessageSequence copyWithNoteLinks (const juce::MidiMessageSequence& source);
} // namespace Virodad
