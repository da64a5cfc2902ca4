/*
 * Brings the selected tracks, clips and notes of a state back in line with what the state holds.
 * Both normalizeState overloads end in the one that works in place, which runs three independent
 * repairs. Each builds a filtered list and writes only when something has to go, so a sound state
 * passes through with its shared parts untouched.
 */
#include "store/StateNormalizer.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace VirodadStore
{
namespace
{
// Note data that is not an array counts as zero notes, which makes every selected note index of
// that clip invalid.
int noteCountOf (const ContentState& content)
{
    return content.notesData.isArray() ? content.notesData.size() : 0;
}

// Keeps the valid indices in their order. With 3 tracks, {1, 5} becomes {1} and {7} becomes {0};
// with no tracks the list ends up empty.
void repairSelectedTracks (AppState& state)
{
    const auto trackCount = (int) state.tracks.size();
    auto& selected = state.editorView.selectedTrackIndices;

    std::vector<int> kept;
    kept.reserve (selected.size());

    for (const auto index : selected)
        if (index >= 0 && index < trackCount)
            kept.push_back (index);

    // Some track is always selected while there are tracks.
    if (kept.empty() && trackCount > 0)
        kept.push_back (0);

    if (kept != selected)
        selected = std::move (kept);
}

void repairSelectedContents (AppState& state)
{
    auto& selected = state.editorView.selectedContentIds;

    std::vector<juce::int64> kept;
    kept.reserve (selected.size());

    for (const auto id : selected)
        if (state.contents.count (id) != 0)
            kept.push_back (id);

    // The flags follow the list only when the list had to change.
    if (kept == selected)
        return;

    selected = std::move (kept);
    // A set keeps the pass over all clips from searching the whole list for each one.
    const std::unordered_set<juce::int64> members (selected.begin(), selected.end());

    for (auto& [id, content] : state.contents)
        content.selected = members.count (id) != 0;
}

void repairSelectedNotes (AppState& state)
{
    const auto inRangeOf = [] (const ContentState& content)
    {
        const auto noteCount = noteCountOf (content);
        return [noteCount] (int index) { return index >= 0 && index < noteCount; };
    };
    // Read through the const table first: most states need no repair, and
    // writing would take the clip table out of sharing.
    const auto& table = std::as_const (state.contents);
    std::vector<juce::int64> damaged;
    for (const auto& [id, content] : table)
        if (!std::all_of (content.selectedNoteIndices.begin(), content.selectedNoteIndices.end(), inRangeOf (content)))
            damaged.push_back (id);

    // Writing waits until the scan is over, because taking write access may replace the table
    // being walked. A clip with 3 notes and selection {0, 2, 5} keeps {0, 2}.
    for (const auto id : damaged)
    {
        auto& content = state.contents.at (id);
        std::vector<int> kept;
        std::copy_if (content.selectedNoteIndices.begin(), content.selectedNoteIndices.end(), std::back_inserter (kept),
                      inRangeOf (content));
        content.selectedNoteIndices = std::move (kept);
    }
}
} // namespace

AppState normalizeState (const AppState& state)
{
    // The temporary copy picks the rvalue overload; passing state itself would call this function
    // again without end.
    return normalizeState (AppState (state));
}

AppState normalizeState (AppState&& state)
{
    repairSelectedTracks (state);
    repairSelectedContents (state);
    repairSelectedNotes (state);
    // A named rvalue reference is an lvalue, so the explicit move makes sure the result is not
    // copied.
    return std::move (state);
}
} // namespace VirodadStore
