/*
 * Builds a copy of the state without the given tracks and brings what pointed at them back in
 * line. Clips and tracks are erased first, while a table from old to new positions is filled in;
 * clip track indices and selections are then mapped through that table. Clips whose source
 * vanished get a new one, and routes into removed tracks go to the master. These later steps look
 * at the shortened lists, so they have to follow the erasing.
 */
#include "store/reducer/TrackRemoval.h"

#include "store/reducer/TrackRouting.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
// Erases the track's clips; returns the ids of those that were their own source.
std::vector<juce::int64> eraseTrackContents (AppState& state, const TrackState& track)
{
    std::vector<juce::int64> removedSources;
    for (const auto id : track.contentIds)
    {
        const auto found = state.contents.find (id);
        if (found == state.contents.end())
            continue;
        // A clip that resolves to its own id is a source that others may follow, so its id is kept
        // for rehoming after the clip is gone.
        if (found->second.resolvedSourceId() == id)
            removedSources.push_back (id);
        state.contents.erase (found);
    }
    return removedSources;
}

// Each lost source hands its data to its first surviving alias (track order,
// then clip order), which the other aliases then follow.
void rehomeAliases (AppState& state, const std::vector<juce::int64>& removedSources)
{
    for (const auto sourceId : removedSources)
    {
        if (sourceId == 0 || state.findContent (sourceId) != nullptr)
            continue;

        juce::int64 heir = 0;
        for (std::size_t t = 0; t < state.tracks.size() && heir == 0; ++t)
            for (const auto* content : state.trackContents ((int)t))
                if (content->resolvedSourceId() == sourceId)
                {
                    heir = content->id;
                    break;
                }
        if (heir == 0)
            continue;

        // The heir still resolves to the lost id here, so it is rewritten too and names itself as
        // source. With source 5 gone and aliases 8 and 9 left, 8 being first, both end up with
        // sourceContentId 8.
        for (auto& [id, content] : state.contents)
            if (content.resolvedSourceId() == sourceId)
                content.sourceContentId = heir;
    }
}

void repairSelections (AppState& state, const std::vector<int>& newPositionOf)
{
    auto& view = state.editorView;
    const auto exists = [&] (juce::int64 id) { return state.findContent (id) != nullptr; };

    std::vector<juce::int64> contents;
    for (const auto id : view.selectedContentIds)
        if (exists (id))
            contents.push_back (id);
    view.selectedContentIds = std::move (contents);

    const int newCount = (int)state.tracks.size();
    std::vector<int> tracks;
    for (const auto old : view.selectedTrackIndices)
    {
        if (old < 0 || old >= (int)newPositionOf.size())
            continue;
        const auto mapped = newPositionOf[(std::size_t)old];
        if (mapped >= 0 && mapped < newCount)
            tracks.push_back (mapped);
    }
    // An empty selection falls back to the first track and stays empty only when no track is left.
    if (tracks.empty() && newCount > 0)
        tracks.push_back (0);
    view.selectedTrackIndices = std::move (tracks);

    if (view.editingContentId != 0 && !exists (view.editingContentId))
        view.editingContentId = 0;
    if (state.transport.previewContentId != 0 && !exists (state.transport.previewContentId))
        state.transport.previewContentId = 0;
}
} // namespace

AppState removeTracksAt (const AppState& state, const std::vector<int>& descendingIndices)
{
    auto next = state;
    const auto oldCount = state.tracks.size();
    std::vector<int> newPositionOf (oldCount, 0);
    std::vector<juce::int64> removedSources;
    std::vector<juce::int64> removedTrackIds;

    for (const auto index : descendingIndices)
    {
        if (index < 0 || index >= (int)next.tracks.size())
            continue;
        // This reference ends with the erase below, so the clips and the track id are taken
        // through it first. Going from the highest index down keeps the lower ones valid in both
        // the shrinking list and the old-position table.
        const auto& track = next.tracks[(std::size_t)index];
        const auto sources = eraseTrackContents (next, track);
        removedSources.insert (removedSources.end(), sources.begin(), sources.end());
        removedTrackIds.push_back (track.trackId);
        next.tracks.erase (next.tracks.begin() + index);
        newPositionOf[(std::size_t)index] = -1;
    }

    // Removing 2 and 0 from four tracks leaves the table as -1, 0, -1, 0; this pass numbers the
    // survivors and gives -1, 0, -1, 1.
    int position = 0;
    for (std::size_t old = 0; old < oldCount; ++old)
        if (newPositionOf[old] >= 0)
            newPositionOf[old] = position++;
    for (std::size_t i = 0; i < next.tracks.size(); ++i)
        next.tracks[i].index = (int)i;

    for (auto& [id, content] : next.contents)
        if (content.trackIndex >= 0 && content.trackIndex < (int)oldCount)
            content.trackIndex = newPositionOf[(std::size_t)content.trackIndex];

    repairSelections (next, newPositionOf);
    rehomeAliases (next, removedSources);
    // Tracks that fed a removed bus keep sounding through the master.
    rerouteRemovedTargetsToMaster (next.tracks, removedTrackIds);
    next.isDirty = true;
    return next;
}
} // namespace VirodadStore
