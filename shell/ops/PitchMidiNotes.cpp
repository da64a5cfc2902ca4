/*
 * Turns notes timed in seconds of the source audio into a clip in beats. A first pass trims and
 * converts them through the tempo map and finds their outer bounds; a second stores them relative
 * to the earliest note.
 */
#include "shell/ops/PitchMidiNotes.h"

#include <limits>

namespace Virodad
{
VoiceNotesClip voiceNotesClip (const std::vector<SampleEditorContainer::PitchMidiNoteSpec>& notes, const TempoMap& tempo,
                               double clipStartBeat, double offsetBeats)
{
    constexpr double shortest = 0.03125;
    const double a = tempo.beatToSeconds (clipStartBeat);
    // The clip's offset in seconds, at the tempo of the clip's start: 2 beats at 120 BPM are 1 s.
    // The floor of 1 BPM keeps the division defined.
    const double b = 60.0 / juce::jmax (tempo.tempoAtBeat (clipStartBeat), 1.0) * juce::jmax (offsetBeats, 0.0);
    struct Placed
    {
        int note;
        double start, length;
    };
    std::vector<Placed> placed;
    double first = std::numeric_limits<double>::max(), last = std::numeric_limits<double>::lowest();
    for (const auto& n : notes)
    {
        if (n.endSeconds <= b)
            continue;
        // A note that begins before the offset is cut to the clip's start: with an offset of 1 s,
        // a note from 0.5 to 1.5 s keeps its last 0.5 s.
        const double s = tempo.secondsToBeat (a + juce::jmax (0.0, n.startSeconds - b)) - clipStartBeat;
        // Both ends go through the tempo map, so a tempo change within the note counts towards its
        // length.
        const double l = juce::jmax (tempo.secondsToBeat (a + n.endSeconds - b) - clipStartBeat - s, shortest);
        placed.push_back ({juce::jlimit (0, 127, n.midiNote), s, l});
        first = juce::jmin (first, s);
        last = juce::jmax (last, s + l);
    }
    VoiceNotesClip clip;
    if (placed.empty())
        return clip;
    juce::Array<juce::var> list;
    for (const auto& p : placed)
    {
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", p.note);
        note->setProperty ("velocity", 100);
        note->setProperty ("start", p.start - first);
        note->setProperty ("duration", p.length);
        list.add (juce::var (note));
    }
    clip.notes = list;
    // Makes up for the first subtracted from each start: with clipStartBeat 8 and first 0.5 the
    // clip starts at 8.5, its earliest note at 0.
    clip.startBeat = first + clipStartBeat;
    clip.lengthBeats = juce::jmax (last - first, 0.25);
    return clip;
}
} // namespace Virodad
