#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// The notes of a MIDI file as every reader of the program takes them: note-ons
// and note-offs in beats, each note-on linked to its own note-off, a note of
// no length included.
namespace Virodad
{
using MidiNoteFilter = std::function<bool (int trackIndex, const juce::MidiMessage&)>;

// Only the listed tracks are walked (all when the list is empty) and only the
// events `take` accepts (all when empty). PPQ files are timed by their own
// ticks, SMPTE files at beatsPerSecond. Notes whose key or velocity byte has
// the top bit set come from a damaged file and are left out.
juce::MidiMessageSequence readMidiFileNotes (const juce::MidiFile& file, double beatsPerSecond,
                                             const std::vector<int>& tracks = {}, const MidiNoteFilter& take = {});

// The time of the last event rounded up to whole 4-beat bars, at least one bar.
double midiNotesLengthBeats (const juce::MidiMessageSequence& notes);
} // namespace Virodad
