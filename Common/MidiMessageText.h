#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The short readable line of a MIDI message that the engine's logs and the
// MIDI traffic log show ("NoteOn ch=1 note=60 vel=100"). Builds a string, so
// never on the render path. Any thread.
namespace Virodad
{
juce::String describeMidiMessage (const juce::MidiMessage& message);
} // namespace Virodad
