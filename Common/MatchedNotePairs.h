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
} // namespace Virodad
