#pragma once

// The notes a MIDI file offers for a preview: its note-ons and note-offs in
// beats from its first event. Reads outside bytes; any bytes give a list
// (empty for what is no MIDI file).

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Virodad
{
struct MidiPreviewNote
{
    double beat = 0.0; // >= 0, from the first event
    juce::MidiMessage message;
};

// Sorted stably by beat; SMPTE timing is read at `bpm` (120 when not above 0).
std::vector<MidiPreviewNote> readMidiPreviewEvents (juce::InputStream& in, double bpm);
// The same for a file; files above 32 MiB are not read.
std::vector<MidiPreviewNote> readMidiPreviewEvents (const juce::File& file, double bpm);
} // namespace Virodad
