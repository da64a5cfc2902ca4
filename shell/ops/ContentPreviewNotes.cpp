/*
 * Turns notes into timed MIDI in two stages: a sequence is built or copied with its times scaled,
 * then a sequence in seconds becomes a buffer in samples. Passing the seconds per beat as the time
 * scale is what takes beats to seconds between the two.
 */
#include "shell/ops/ContentPreviewNotes.h"

#include "Common/MatchedNotePairs.h"

namespace Virodad
{
double previewSecondsPerBeatAt (double bpm) noexcept
{
    // 120 bpm gives 0.5, the same value the fallback uses for a zero, negative or tiny tempo.
    return bpm > 1.0e-6 ? 60.0 / bpm : 0.5;
}

juce::MidiMessageSequence previewSequenceFromNotes (const PianoRollNoteList& notes, double timeScale)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        if (n.muted)
            continue;
        const int pitch = juce::jlimit (0, 127, n.pitch);
        // Velocity stops at 1 because a MIDI note-on with velocity 0 counts as a note-off.
        sequence.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) juce::jlimit (1, 127, n.velocity)),
                           n.start * timeScale);
        // A note whose end lies before its start gets its note-off at the start, never earlier.
        sequence.addEvent (juce::MidiMessage::noteOff (1, pitch), juce::jmax (n.start, n.end) * timeScale);
    }
    // Events were added note by note, so overlapping notes leave them out of time order until this
    // sort; pairing comes after it.
    sequence.sort();
    updateMatchedNotePairs (sequence);
    return sequence;
}

juce::MidiMessageSequence scaledNoteSequence (const juce::MidiMessageSequence& notes, double timeScale)
{
    juce::MidiMessageSequence sequence (notes);
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        auto& message = sequence.getEventPointer (i)->message;
        message.setTimeStamp (message.getTimeStamp() * timeScale);
    }
    updateMatchedNotePairs (sequence);
    return sequence;
}

juce::MidiBuffer previewBufferAtRate (const juce::MidiMessageSequence& secondsSequence, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    juce::MidiBuffer midi;
    for (int i = 0; i < secondsSequence.getNumEvents(); ++i)
    {
        const auto& message = secondsSequence.getEventPointer (i)->message;
        // At 48000 Hz a stamp of 0.5 s lands on sample 24000.
        midi.addEvent (message, juce::roundToInt (message.getTimeStamp() * rate));
    }
    return midi;
}
} // namespace Virodad
