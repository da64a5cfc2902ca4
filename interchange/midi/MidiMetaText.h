#pragma once

// The text of a MIDI text meta event, read inside the message's own bytes.
// JUCE's reader trusts the declared length and walks multi-byte UTF-8 past
// the end of a damaged event; text that is not well-formed UTF-8 is read as
// Latin-1, which older files use.
#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
juce::String midiMetaEventText (const juce::MidiMessage& message);
} // namespace Virodad
