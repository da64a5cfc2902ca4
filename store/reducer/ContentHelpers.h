#pragma once

// Finishing steps of the clip cases and the alias-group walk they share.
// An alias group is every clip with one resolved source
// (ContentState::resolvedSourceId); its members share their data, while
// placement belongs to each clip.

#include "store/AppState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The state with the clip stored under contentId (inserted or replaced),
// marked dirty. Track lists and the selection are left alone.
AppState withContent (const AppState& state, juce::int64 contentId, ContentState content);

// The state without the clip: gone from the clip table, every track's list,
// the clip selection, the editor and the preview; a group that loses its
// source is handed to its first member in track order. Always marks the
// state dirty, even when no clip had the id.
AppState withoutContent (const AppState& state, juce::int64 contentId);

// The removal of withoutContent, on a state the caller already owns.
void removeContent (AppState& state, juce::int64 contentId);

// Clips whose resolved source is sourceId, the source itself included.
int aliasGroupSize (const AppState& state, juce::int64 sourceId);

// A group write: every member of the named clip's alias group is passed to
// edit and made to name its source explicitly; the state is marked dirty.
// Unchanged when no clip has the id.
template <typename Edit> AppState editAliasGroup (const AppState& state, juce::int64 contentId, Edit edit)
{
    const auto* named = state.findContent (contentId);

    if (named == nullptr)
        return state;

    const auto source = named->resolvedSourceId();
    auto next = state;

    for (auto& [id, content] : next.contents)
    {
        if (content.resolvedSourceId() != source)
            continue;

        if (content.sourceContentId == 0)
            content.sourceContentId = source;

        edit (content);
    }

    next.isDirty = true;
    return next;
}
} // namespace VirodadStore
