#pragma once

// The notes a MIDI file offers for a preview: its note-ons and note-offs in
// beats from its first event, each note-off after its own note-on. Reads outside bytes; any bytes give a list
// (empty for what is no MIDI file).

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Virodad
{
struct MidiPreviewEvent
{
    double beat = 0.0; // >= 0, from the first event
    juce::MidiMessage message;
};

// Sorted stably by beat; SMPTE timing is read at `bpm` (120 when not above 0).
std::vector<MidiPreviewEvent> readMidiPreviewEvents (juce::InputStream& in, double bpm);
// The same for a file; files above 32 MiB are not read.
std::vector<MidiPreviewEvent> readMidiPreviewEvents (const juce::File& file, double bpm);

// One note of the browser's miniature piano roll, in the file's time unit
// (beats, or seconds for SMPTE timing).
struct MidiPreviewNote
{
    int noteNumber = 60;
    double start = 0.0;
    double end = 0.0; // >= start
    int velocity = 100;
};

struct MidiPreviewData
{
    std::vector<MidiPreviewNote> notes; // in time order
    double length = 0.0;                // the largest end
    bool timeInBeats = true;
};

// The notes of every track of a file, paired as an import pairs them (a
// note of no length ends on its own tick); one never closed lasts 0.25 beats
// (0.1 s). The file is left as it was.
MidiPreviewData readMidiPreviewNotes (const juce::MidiFile& file);
// A file read for display; false when it cannot be opened or is no MIDI file.
bool readMidiPreviewFile (const juce::File& file, MidiPreviewData& out);
} // namespace Virodad
