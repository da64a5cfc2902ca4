/*
 * Adds, removes, duplicates, replaces and moves whole tracks. Each case takes the current state
 * and returns either that state unchanged, when the request can't be met, or an edited copy. Clips
 * refer to their track by position, so a case that inserts or moves a track must shift the clips'
 * track indices along with the track list. Ids come from counters inside the edited copy, so
 * giving up halfway also drops the counter's advance.
 */
#include "store/Action.h"
#include "store/EntityIds.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/TrackDuplicate.h"
#include "store/reducer/TrackLimits.h"
#include "store/reducer/TrackRemoval.h"

#include <algorithm>
#include <unordered_map>

namespace VirodadStore
{
namespace
{
constexpr int paletteSize = 12;

// Restores the rule that a track's index equals its place in the vector. Needed after an insert or
// move that shifts other tracks.
void renumberTracks (std::vector<TrackState>& tracks)
{
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i].index = (int)i;
}

// The index an action names: its id when non-zero, else its position.
int addressedTrackIndex (const AppState& state, int trackIndex, juce::int64 trackId)
{
    // A non-zero id that matches no track does not fall back to the position, so callers must
    // still validate the result.
    return trackId != 0 ? state.findTrackIndex (trackId) : trackIndex;
}

// An unknown type gets an empty name.
juce::String defaultTrackName (int trackType, int number)
{
    switch (trackType)
    {
    case 0:
        return "Instrument " + juce::String (number);
    case 1:
        return "Audio " + juce::String (number);
    case 2:
        return "Drums " + juce::String (number);
    case 3:
        return "Bus " + juce::String (number);
    default:
        return {};
    }
}

AppState addTrack (const AppState& state, const AddTrackAction& action)
{
    const int count = (int)state.tracks.size();
    if (count >= maxTrackCount)
        return state;

    auto next = state;
    TrackState track;
    // An id brought by the action is used as it is and leaves the counter alone.
    if (action.trackId != 0)
        track.trackId = action.trackId;
    else if (const auto id = takeCounterId (next.nextTrackId))
        track.trackId = *id;
    else
        return state; // no track id left
    if (action.trackUid.isNotEmpty())
        track.trackUid = action.trackUid;
    track.type = static_cast<TrackState::Type> (action.trackType);

    // Recording goes to the newest playable track.
    if (action.trackType >= 0 && action.trackType <= 2)
    {
        // Adding a playable track disarms all the others. A bus skips this block, so the armed
        // track stays armed.
        for (auto& other : next.tracks)
            other.armed = false;
        track.armed = true;
    }

    // The number is the new track count, not a count per type: an audio track added to three
    // others is "Audio 4".
    track.name = defaultTrackName (action.trackType, count + 1);
    if (track.type == TrackState::Type::Bus)
    {
        track.iconFileName = "bus.png";
        track.collapsed = true;
    }
    // Colours cycle with the track count: the 12th track gets colour 11 and the 13th gets 0 again.
    track.colorIndex = count % paletteSize;
    if (action.name.isNotEmpty())
        track.name = action.name;
    if (action.colorIndex >= 0)
        track.colorIndex = action.colorIndex % paletteSize;

    // A negative index, or one at or past the end, appends, so no other track or clip has to
    // shift.
    if (action.insertIndex < 0 || action.insertIndex >= count)
    {
        track.index = count;
        next.tracks.push_back (std::move (track));
    }
    else
    {
        const int at = action.insertIndex;
        next.tracks.insert (next.tracks.begin() + at, std::move (track));
        renumberTracks (next.tracks);
        // With an insert at 1, a clip on track 1 moves to 2 while a clip on track 0 stays.
        for (auto& [id, content] : next.contents)
            if (content.trackIndex >= at)
                ++content.trackIndex;
    }
    next.isDirty = true;
    return next;
}

AppState removeTrack (const AppState& state, const RemoveTrackAction& action)
{
    const auto index = addressedTrackIndex (state, action.trackIndex, action.trackId);
    if (!isValidTrackIndex (state, index))
        return state;
    return removeTracksAt (state, {index});
}

AppState removeTracks (const AppState& state, const RemoveTracksAction& action)
{
    std::vector<int> indices;
    // Ids win over positions as soon as one is given; ids that match no track are dropped.
    if (!action.trackIds.empty())
    {
        for (const auto id : action.trackIds)
            if (const auto index = state.findTrackIndex (id); index >= 0)
                indices.push_back (index);
    }
    else
    {
        indices = action.trackIndices;
    }

    // Highest index first. The sort also puts duplicates side by side, which the unique call
    // needs. When every track is listed, the later resize cuts the tail, which is the lowest
    // index: with three tracks, {2, 1, 0} becomes {2, 1} and track 0 stays.
    std::sort (indices.begin(), indices.end(), std::greater<>());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());

    // One track always survives.
    if (!indices.empty() && indices.size() >= state.tracks.size())
        indices.resize (state.tracks.empty() ? 0 : state.tracks.size() - 1);
    if (indices.empty())
        return state;
    return removeTracksAt (state, indices);
}

// The next unused id from a counter, advancing it; nothing once the counter has no id left.
template <typename Taken> std::optional<juce::int64> takeFreshId (juce::int64& counter, Taken taken)
{
    for (;;)
    {
        // Ids can be in use ahead of the counter, because actions may supply their own, so taken
        // ones are skipped.
        const auto id = takeCounterId (counter);
        if (!id || !taken (*id))
            return id;
    }
}

std::vector<ContentState> contentsToDuplicate (const AppState& state, const DuplicateTrackAction& action)
{
    // Snapshots carried by the action win over the clips now on the source track.
    if (!action.contentSnapshots.empty())
        return action.contentSnapshots;

    std::vector<ContentState> copies;
    for (const auto* content : state.trackContents (action.sourceTrackIndex))
        copies.push_back (*content);
    return copies;
}

AppState duplicateTrack (const AppState& state, const DuplicateTrackAction& action)
{
    if (!isValidTrackIndex (state, action.sourceTrackIndex) || (int)state.tracks.size() >= maxTrackCount)
        return state;

    auto copies = contentsToDuplicate (state, action);
    auto next = state;
    const int count = (int)state.tracks.size();
    // Without an insert index the copy goes right after its source. Both choices are capped at the
    // track count: duplicating the last of three tracks gives 3, an append.
    const int at =
        action.insertIndex >= 0 ? std::min (action.insertIndex, count) : std::min (action.sourceTrackIndex + 1, count);

    // Runs before the copied clips join the map; otherwise they would be shifted off the new track
    // too.
    for (auto& [id, content] : next.contents)
        if (content.trackIndex >= at)
            ++content.trackIndex;

    // A snapshot counts as present when its track id is non-zero.
    TrackState track =
        action.trackSnapshot.trackId != 0 ? action.trackSnapshot : state.tracks[(std::size_t)action.sourceTrackIndex];
    // Kept before the new identity overwrites them, since the re-keying below searches for the old
    // values.
    const auto oldId = track.trackId;
    const auto oldUid = track.trackUid;

    if (action.newTrackId != 0)
        track.trackId = action.newTrackId;
    else if (const auto id =
                 takeFreshId (next.nextTrackId, [&] (juce::int64 id) { return state.findTrackIndex (id) >= 0; }))
        track.trackId = *id;
    else
        return state; // no track id left
    track.trackUid = action.newTrackUid.isNotEmpty() ? action.newTrackUid : juce::Uuid().toString();
    track.index = at;
    track.name = makeDuplicateTrackName (state, track.name);
    track.solo = track.armed = track.monitor = false;
    // The list still names the source's clips; it is refilled with the new ids below.
    track.contentIds.clear();
    rekeyDuplicatedTrack (track, oldId, oldUid);

    // All new ids are assigned before any clip is rewritten, so an alias can come before its
    // source in the list. If clips 5 and 7 become 20 and 21 and 5 is an alias of 7, the copy 20
    // points at 21. If 7 was not copied, 20 points at itself.
    std::unordered_map<juce::int64, juce::int64> newIdOf;
    for (const auto& copy : copies)
    {
        // Checking against the old state is enough: the counter moves on with each id, so two
        // copies can't get the same one.
        const auto id =
            takeFreshId (next.nextContentId, [&] (juce::int64 id) { return state.findContent (id) != nullptr; });
        if (!id)
            return state; // no clip id left for every copy
        newIdOf[copy.id] = *id;
    }

    for (auto& copy : copies)
    {
        const auto newId = newIdOf[copy.id];
        const auto source = newIdOf.find (copy.resolvedSourceId());
        // An alias of a clip left behind becomes a clip of its own.
        copy.sourceContentId = source != newIdOf.end() ? source->second : newId;
        copy.id = newId;
        copy.trackIndex = at;
        copy.selected = false;
        copy.selectedNoteIndices.clear();
        track.contentIds.push_back (newId);
        next.contents[newId] = std::move (copy);
    }

    next.tracks.insert (next.tracks.begin() + at, std::move (track));
    renumberTracks (next.tracks);

    next = withSelectedContents (next, {});
    // The new track becomes the sole selected track.
    next.editorView.selectedTrackIndices = {at};
    next.isDirty = true;
    return next;
}

// Takes settings from the action but keeps the current track's id, uid, position and clip list, so
// references to the track and its clips still hold.
AppState replaceTrackState (const AppState& state, const ReplaceTrackStateAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex))
        return state;

    const auto& current = state.tracks[(std::size_t)action.trackIndex];
    auto track = action.trackState;
    track.trackId = current.trackId;
    track.trackUid = current.trackUid;
    track.index = current.index;
    track.contentIds = current.contentIds;
    return withTrack (state, action.trackIndex, std::move (track));
}

// Where an index ends up after one track moves. Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into
// 2; 0 and 4 stay. Moving 3 to 1 turns 3 into 1, 1 into 2 and 2 into 3.
int movedIndex (int value, int from, int to)
{
    if (value == from)
        return to;
    if (from < to && value > from && value <= to)
        return value - 1;
    if (from > to && value >= to && value < from)
        return value + 1;
    return value;
}

AppState moveTrack (const AppState& state, const MoveTrackAction& action)
{
    const auto from = addressedTrackIndex (state, action.fromIndex, action.fromTrackId);
    const auto to = action.toIndex;
    if (!isValidTrackIndex (state, from) || !isValidTrackIndex (state, to) || from == to)
        return state;

    auto next = state;
    auto moved = std::move (next.tracks[(std::size_t)from]);
    next.tracks.erase (next.tracks.begin() + from);
    // The target is the final position, counted after the erase, so it needs no correction in
    // either direction. The last valid target equals the shortened list's end, which insert
    // accepts.
    next.tracks.insert (next.tracks.begin() + to, std::move (moved));
    renumberTracks (next.tracks);

    for (auto& [id, content] : next.contents)
        content.trackIndex = movedIndex (content.trackIndex, from, to);
    // The selection holds positions as well, so it follows the same mapping and keeps naming the
    // same tracks.
    for (auto& index : next.editorView.selectedTrackIndices)
        index = movedIndex (index, from, to);
    next.isDirty = true;
    return next;
}
} // namespace

// Any other kind of action returns the state as it came.
AppState reduceTrackList (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<AddTrackAction> (&action))
        return addTrack (state, *a);
    if (const auto* a = std::get_if<RemoveTrackAction> (&action))
        return removeTrack (state, *a);
    if (const auto* a = std::get_if<RemoveTracksAction> (&action))
        return removeTracks (state, *a);
    if (const auto* a = std::get_if<DuplicateTrackAction> (&action))
        return duplicateTrack (state, *a);
    if (const auto* a = std::get_if<ReplaceTrackStateAction> (&action))
        return replaceTrackState (state, *a);
    if (const auto* a = std::get_if<MoveTrackAction> (&action))
        return moveTrack (state, *a);
    return state;
}
} // namespace VirodadStore
