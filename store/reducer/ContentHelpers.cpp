/*
 * Stores and removes single clips while keeping the places that refer to them consistent.
 * removeContent does the work on a state in place, and withoutContent wraps it for callers that
 * hold a const state. Clips with the same resolved source form an alias group, and removing the
 * source hands the group to another member.
 */
#include "store/reducer/ContentHelpers.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
void eraseFirst (std::vector<juce::int64>& ids, juce::int64 id)
{
    const auto found = std::find (ids.begin(), ids.end(), id);

    if (found != ids.end())
        ids.erase (found);
}

// The first member of the group still listed on a track, in track order.
juce::int64 firstListedMember (const AppState& state, juce::int64 source)
{
    for (const auto& track : state.tracks)
    {
        for (const auto id : track.contentIds)
        {
            // 0 is the result for no member found, so it cannot count as one.
            if (id == 0)
                continue;

            const auto* content = state.findContent (id);

            if (content != nullptr && content->resolvedSourceId() == source)
                return id;
        }
    }

    return 0;
}
} // namespace

// Touches only the map entry; a caller that adds a clip or changes its track must update
// contentIds itself.
AppState withContent (const AppState& state, juce::int64 contentId, ContentState content)
{
    auto next = state;
    next.contents.insert_or_assign (contentId, std::move (content));
    next.isDirty = true;
    return next;
}

void removeContent (AppState& state, juce::int64 contentId)
{
    auto source = contentId;

    if (const auto found = state.contents.find (contentId); found != state.contents.end())
    {
        source = found->second.resolvedSourceId();
        // Erased before the heir is looked up, so the removed clip cannot be chosen.
        state.contents.erase (found);
    }

    for (auto& track : state.tracks)
        eraseFirst (track.contentIds, contentId);

    eraseFirst (state.editorView.selectedContentIds, contentId);

    if (state.editorView.editingContentId == contentId)
        state.editorView.editingContentId = 0;

    if (state.transport.previewContentId == contentId)
        state.transport.previewContentId = 0;

    // Only a group that lost its source (or orphans naming a missing clip)
    // needs a new one; aliases of another clip keep theirs.
    if (source == contentId)
    {
        // If source 5 has aliases 8 and 9, listed in that order, removing 5 makes 8 the source of
        // both. With no listed member left, the sources stay as they are.
        if (const auto heir = firstListedMember (state, source); heir != 0)
        {
            for (auto& [id, content] : state.contents)
                if (content.resolvedSourceId() == source)
                    content.sourceContentId = heir;
        }
    }

    state.isDirty = true;
}

AppState withoutContent (const AppState& state, juce::int64 contentId)
{
    auto next = state;
    removeContent (next, contentId);
    return next;
}

// Counts the source too, so a clip without aliases gives 1.
int aliasGroupSize (const AppState& state, juce::int64 sourceId)
{
    return (int)std::count_if (state.contents.begin(), state.contents.end(),
                               [sourceId] (const auto& entry) { return entry.second.resolvedSourceId() == sourceId; });
}
} // namespace VirodadStore
