#pragma once

// The note objects inside a note clip's notesData, as the clip cases read and
// write them.

#include <juce_core/juce_core.h>

#include <optional>

namespace VirodadStore
{
struct ClipNote
{
    int pitch = 60;
    int velocity = 100;
    double start = 0.0;    // beats in content time
    double duration = 0.0; // never negative
    std::optional<double> pan;
    bool muted = false;
};

// "note", "velocity", "start", "duration", "pan", "muted" of one note object;
// a missing duration is missingDuration, a negative one 0.
ClipNote readClipNote (const juce::var& object, double missingDuration);

// A fresh note object: "note", "velocity", "start" (0 when within 1e-9 of it),
// "duration" (at least 1/32 beat), "pan" only when present and "muted" only
// when true.
juce::var clipNoteToVar (const ClipNote& note);

// Calls visit with every note object of the array; anything else is skipped.
template <typename Visit> void forEachNoteObject (const juce::var& notesData, Visit visit)
{
    if (const auto* notes = notesData.getArray())
        for (const auto& note : *notes)
            if (note.isObject())
                visit (note);
}
} // namespace VirodadStore
