#pragma once

#include <juce_core/juce_core.h>

// How long a dropped MIDI file is: its last note-on or note-off in beats,
// rounded up to whole 4-beat bars, at least 4; 4 for anything unreadable.
// SMPTE files count two beats a second. Reads outside bytes: any thread.
namespace Virodad::Arrangement
{
double readMidiDropLengthBeats (juce::InputStream& stream);
double readMidiDropLengthBeats (const juce::File& file);
} // namespace Virodad::Arrangement
