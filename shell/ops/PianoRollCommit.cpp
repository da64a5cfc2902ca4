/*
 * Converts edited notes into the stored array of objects and works out how long a clip must be to
 * hold them.
 */
#include "shell/ops/PianoRollCommit.h"

#include <cmath>

namespace Virodad
{
juce::var storedNotesValue (const PianoRollNoteList& notes)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int)notes.size());
    for (const auto& n : notes)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", n.pitch);
        o->setProperty ("velocity", n.velocity);
        o->setProperty ("start", n.start);
        // The store keeps a length, not an end: 2.0 to 2.5 gives 0.5, and an end at or before the
        // start gives the minimum.
        o->setProperty ("duration", std::max (0.03125, n.end - n.start));
        if (std::abs (n.pan) > 1e-6)
            o->setProperty ("pan", n.pan);
        if (n.muted)
            o->setProperty ("muted", true);
        list.add (juce::var (o));
    }
    return list;
}

double trackNotesClipLength (const PianoRollNoteList& notes)
{
    double last = 0.0;
    for (const auto& n : notes)
        last = std::max (last, n.end);
    // A last end of 4.25 gives 5 and 4.0 stays 4; an empty list gives 1.
    return std::max (1.0, std::ceil (last));
}
} // namespace Virodad
