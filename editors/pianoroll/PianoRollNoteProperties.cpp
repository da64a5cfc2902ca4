// The note-properties message of PianoRollComponent: a note's pitch,
// velocity, span and its length in milliseconds at the tempo where it sounds.
// Message thread.
#include "editors/PianoRollComponent.h"
#include "widgets/NoteNaming.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
juce::String PianoRollComponent::notePropertiesText (const PianoRollNote& note, double bpm)
{
    const double secondsPerBeat = bpm > 1e-6 ? 60.0 / bpm : 0.5;
    const double length = note.end - note.start;
    juce::StringArray lines;
    lines.add ("Note Properties");
    lines.add ({});
    lines.add ("Pitch: " + NoteNaming::noteName (note.pitch) + " (MIDI " + juce::String (note.pitch) + ")");
    lines.add ("Velocity: " + juce::String (note.velocity));
    lines.add ("Start: " + juce::String (note.start, 3) + " beats");
    lines.add ("End: " + juce::String (note.end, 3) + " beats");
    lines.add ("Length: " + juce::String (length, 3) + " beats (" + juce::String (length * secondsPerBeat * 1000.0, 1)
               + " ms @ " + juce::String (bpm, 1) + " BPM)");
    return lines.joinIntoString ("\n");
}

void PianoRollComponent::showNoteProperties (const PianoRollNote& note)
{
    // The tempo where the note sounds (in the repeat shown), not where the playhead is.
    const double bpm = engine.getTempoAtBeat ? engine.getTempoAtBeat (displayedLoopOrigin() + note.start)
                       : engine.getTempo     ? engine.getTempo()
                                             : 120.0;
    ThemedDialog::showMessage ("Note Properties", notePropertiesText (note, bpm), this);
}
} // namespace Virodad
