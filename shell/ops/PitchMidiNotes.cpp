#include "shell/ops/PitchMidiNotes.h"

namespace Virodad
{
juce::var pitchNotesToClipNotes (const std::vector<SampleEditorContainer::PitchMidiNoteSpec>& notes,
                                 double secondsPerBeat, double offsetBeats, double lengthBeats)
{
    juce::Array<juce::var> list;
    if (!(secondsPerBeat > 0.0))
        return list;
    for (const auto& n : notes)
    {
        const double a = n.startSeconds / secondsPerBeat - offsetBeats;
        const double b = n.endSeconds / secondsPerBeat - offsetBeats;
        if (b <= 0.0 || a >= lengthBeats || b <= a)
            continue;
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", juce::jlimit (0, 127, n.midiNote));
        note->setProperty ("velocity", 100);
        note->setProperty ("start", juce::jmax (0.0, a));
        note->setProperty ("duration", juce::jmin (b, lengthBeats) - juce::jmax (0.0, a));
        list.add (juce::var (note));
    }
    return list;
}
} // namespace Virodad
