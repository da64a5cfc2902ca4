#pragma once

// The note sequences a clip preview plays and the piano roll's working notes
// as a track's preview override. Pure; message thread in practice.

#include "editors/PianoRollNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// Seconds per beat for previews: 60 / bpm, 0.5 when the tempo is not above 1e-6.
double previewSecondsPerBeatAt (double bpm) noexcept;

// Note-on at each note's start and note-off at its end on channel 1, times
// multiplied by timeScale (1 keeps beats); muted notes left out; pairs linked.
juce::MidiMessageSequence previewSequenceFromNotes (const PianoRollNoteList& notes, double timeScale);

// A copy of a clip's note sequence with every time stamp multiplied by timeScale; pairs linked.
juce::MidiMessageSequence scaledNoteSequence (const juce::MidiMessageSequence& notes, double timeScale);

// A sequence timed in seconds as a buffer timed in samples at the given rate.
juce::MidiBuffer previewBufferAtRate (const juce::MidiMessageSequence& secondsSequence, double sampleRate);
} // namespace Virodad
