/*
 * Finds the loop length that lets newly added notes sound, by cancelling the notes present before
 * an edit against those after it and measuring only what is left.
 */
#include "store/reducer/LoopHoldingNotes.h"

#include "store/reducer/ClipLoopRule.h"
#include "store/reducer/ClipNotes.h"

#include <cmath>
#include <set>
#include <tuple>

namespace VirodadStore
{
namespace
{
// Pitch, start and duration in millionths of a beat: a note written and read
// back compares equal to itself.
using NoteKey = std::tuple<int, juce::int64, juce::int64>;

NoteKey keyOf (const juce::var& object)
{
    const auto note = readClipNote (object, 1.0);
    return {note.pitch, static_cast<juce::int64> (std::llround (note.start * 1.0e6)), static_cast<juce::int64> (std::llround (note.duration * 1.0e6))};
}
} // namespace

double loopLengthHoldingAddedNotes (const ContentState& clip, const juce::var& notesBefore, const juce::var& notesAfter)
{
    const double loop = clip.loopDisabled ? 0.0 : loopLengthKeptFor (clip.loopLengthBeats, clip.lengthBeats);
    if (loop <= 0.0)
        return clip.loopLengthBeats;

    // A multiset, so that duplicates count: of three equal notes after the edit, two cancel
    // against two before it and the third is an added one.
    std::multiset<NoteKey> before;
    forEachNoteObject (notesBefore, [&] (const juce::var& object) { before.insert (keyOf (object)); });

    double needed = loop;
    forEachNoteObject (notesAfter,
                       [&] (const juce::var& object)
                       {
                           if (const auto kept = before.find (keyOf (object)); kept != before.end())
                           {
                               before.erase (kept);
                               return;
                           }
                           const double at = readClipNote (object, 1.0).start - clip.contentStartOffset;
                           if (at < loop - 1.0e-9 || at >= clip.lengthBeats - 1.0e-9)
                               return;
                           // With a loop of 4, a note at 9.5 needs three loops and gives 12. A
                           // note exactly at 4 gives 8, because a start on the loop's end lies
                           // outside it; the tolerance treats a start a hair below 4 the same way.
                           needed = std::max (needed, loop * (std::floor (at / loop + 1.0e-9) + 1.0));
                       });
    return needed;
}
} // namespace VirodadStore
