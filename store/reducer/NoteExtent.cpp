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

    forEachNoteObject (notesData,
                       [&] (const juce::var& object)
                       {
                           const auto note = readClipNote (object, 1.0);
                           const auto end = note.start + note.duration;
                           latestEnd = anyNote ? std::max (latestEnd, end) : end;
                           latestStart = anyNote ? std::max (latestStart, note.start) : note.start;
                           reachesBeyondZero = reachesBeyondZero || note.start > 0.0 || note.duration > 0.0;
                           anyNote = true;
                       });

    if (!reachesBeyondZero)
        return std::nullopt;

    return latestEnd > 0.0 ? latestEnd : latestStart + 1.0;
}
} // namespace VirodadStore
