#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// Replaces the buffer's content with the silencing messages, all at sample 0:
// for each channel 1..16 all notes off, all sound off and reset all
// controllers; with `withNoteOffs`, then a note-off for every note of every
// channel. Takes time linear in the messages (message thread, preparation).
void fillSilencingMidi (juce::MidiBuffer& midi, bool withNoteOffs);
} // namespace Virodad
