#include "store/StateNormalizer.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
int noteCountOf (const ContentState& content)
{
    return content.notesData.isArray() ? content.notesData.size() : 0;
}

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
    const std::unordered_set<juce::int64> members (selected.begin(), selected.end());

    for (auto& [id, content] : state.contents)
        content.selected = members.count (id) != 0;
}

void repairSelectedNotes (AppState& state)
{
    for (auto& entry : state.contents)
    {
        auto& content = entry.second;
        const auto noteCount = noteCountOf (content);
        auto& indices = content.selectedNoteIndices;
        const auto inRange = [noteCount] (int index) { return index >= 0 && index < noteCount; };

        if (std::all_of (indices.begin(), indices.end(), inRange))
            continue;

        std::vector<int> kept;
        std::copy_if (indices.begin(), indices.end(), std::back_inserter (kept), inRange);
        indices = std::move (kept);
    }
}
} // namespace

AppState normalizeState (const AppState& state)
{
    auto normalized = state;
    repairSelectedTracks (normalized);
    repairSelectedContents (normalized);
    repairSelectedNotes (normalized);
    return normalized;
}
} // namespace VirodadStore
