/*
 * Finds the beat at which a clip's notes end in one pass over the array, tracking the latest end
 * and the latest start side by side.
 */
#include "store/reducer/NoteExtent.h"

#include "store/reducer/ClipNotes.h"

#include <algorithm>

namespace VirodadStore
{
std::optional<double> notesEndBeat (const juce::var& notesData)
{
    bool anyNote = false;
    bool reachesBeyondZero = false;
    double latestEnd = 0.0;
    double latestStart = 0.0;

    const auto* elements = notesData.getArray();
    if (elements == nullptr)
        return std::nullopt;

    // Every element counts: one that is not an object reads as the defaults (start 0, one beat).
    for (const auto& element : *elements)
    {
        const auto note = readClipNote (element, 1.0);
        const auto end = note.start + note.duration;
        // The first note replaces the initial 0, so that 0 does not hide ends or starts that lie
        // below it.
        latestEnd = anyNote ? std::max (latestEnd, end) : end;
        latestStart = anyNote ? std::max (latestStart, note.start) : note.start;
        reachesBeyondZero = reachesBeyondZero || note.start > 0.0 || note.duration > 0.0;
        anyNote = true;
    }

    // Also covers an empty array, and notes of no length at beat 0.
    if (!reachesBeyondZero)
        return std::nullopt;

    return latestEnd > 0.0 ? latestEnd : latestStart + 1.0;
}
} // namespace VirodadStore
