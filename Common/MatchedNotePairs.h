#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// Links every note-on to its note-off, per channel and note, the latest
// unmatched note-on first (a note-on with velocity 0 counts as a note-off).
// Earlier links are replaced; note-ons left without a note-off are unlinked.
void updateMatchedNotePairs (juce::MidiMessageSequence& sequence);
} // namespace Virodad
