/*
 * Answers questions about one AppState value, compares two of them and builds the state of a new
 * project. Tracks are found by scanning the list, clips by their key in the contents map, and a
 * track refers to its clips only by id. Look-ups hand out pointers into the state itself, so these
 * last no longer than the entries they point to. Equality tries shared clip storage first, so that
 * comparing a state with a lightly changed copy need not visit every clip.
 */
#include "store/AppState.h"

#include <algorithm>

namespace VirodadStore
{
int AppState::findTrackIndex (juce::int64 trackId) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].trackId == trackId)
            return (int)i;

    return -1;
}

const TrackState* AppState::findTrackByUid (const juce::String& trackUid) const
{
    // Without this test an empty uid would match the first track whose own uid is empty.
    if (trackUid.isEmpty())
        return nullptr;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].trackUid == trackUid)
            return &tracks[i];
    return nullptr;
}

const ContentState* AppState::findContent (juce::int64 contentId) const
{
    const auto it = contents.find (contentId);
    return it != contents.end() ? &it->second : nullptr;
}

std::vector<const ContentState*> AppState::trackContents (int trackIndex) const
{
    std::vector<const ContentState*> result;

    // An index out of range, including the -1 that findTrackIndex returns for an unknown id, gives
    // an empty list.
    if (trackIndex < 0 || trackIndex >= (int)tracks.size())
        return result;

    const auto& ids = tracks[(size_t)trackIndex].contentIds;
    result.reserve (ids.size());

    for (const auto id : ids)
        if (const auto* content = findContent (id))
            result.push_back (content);

    return result;
}

double AppState::projectLengthBeats() const
{
    // Clips at beats 0 and 8, each 4 beats long, give 12. Starting from 0 covers a project without
    // clips.
    double length = 0.0;

    for (const auto& entry : contents)
        length = std::max (length, entry.second.startBeat + entry.second.lengthBeats);

    return length;
}

bool AppState::allMixerStripsCollapsed() const
{
    // all_of is true for an empty list, so without tracks the master strip alone decides;
    // allTracksCollapsed answers false in that case.
    return project.masterMixerCollapsed &&
           std::all_of (tracks.begin(), tracks.end(), [] (const TrackState& t) { return t.mixerCollapsed; });
}

bool AppState::allTracksCollapsed() const
{
    return !tracks.empty() && project.masterCollapsed &&
           std::all_of (tracks.begin(), tracks.end(), [] (const TrackState& t) { return t.collapsed; });
}

static bool contentMapsEqual (const ContentMap& a, const ContentMap& b)
{
    if (a.sharesStorageWith (b))
        return true;
    if (a.size() != b.size())
        return false;

    // Ids are unique within a map, so once the sizes match, finding each clip of a in b is enough
    // and b needs no pass of its own.
    for (const auto& [id, content] : a)
    {
        const auto it = b.find (id);

        if (it == b.end() || !(content == it->second))
            return false;
    }

    return true;
}

bool AppState::differsFrom (const AppState& other) const { return !(*this == other); }

bool operator== (const AppState& a, const AppState& b)
{
    // Runtime fields such as transport, editorView and isDirty count too, so a change to one of
    // them alone makes differsFrom true.
    return a.project == b.project && a.tracks == b.tracks && contentMapsEqual (a.contents, b.contents) &&
           a.controllerMappings == b.controllerMappings && a.transport == b.transport && a.editorView == b.editorView &&
           a.filePath == b.filePath && a.projectTitle == b.projectTitle && a.comment == b.comment &&
           a.author == b.author && a.genre == b.genre && a.appVersion == b.appVersion && a.isDirty == b.isDirty &&
           a.lastSavedTime == b.lastSavedTime && a.nextContentId == b.nextContentId && a.nextTrackId == b.nextTrackId;
}

AppState makeDefaultAppState (int trackCount)
{
    AppState state;
    state.editorView.gridSnapBeats = -1.0;

    for (int i = 0; i < trackCount; ++i)
    {
        TrackState track;
        // Ids start at 1 while index starts at 0. After three tracks nextTrackId is 4, ready for
        // the next one added.
        track.trackId = state.nextTrackId++;
        track.index = i;
        track.name = "Track " + juce::String (i + 1);
        // Colours repeat after twelve tracks: the thirteenth, i = 12, gets 0 again.
        track.colorIndex = i % 12;
        track.armed = (i == 0);
        state.tracks.push_back (std::move (track));
    }

    return state;
}
} // namespace VirodadStore
