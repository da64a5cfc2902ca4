/*
 * Takes an action to the group of cases that handles it and returns the resulting state. Before
 * that, reduce turns away an action whose explicit new id is already in use, and for id-allocating
 * kinds it first lifts counters that lag behind the ids present. The group follows from the
 * action's position in the variant, so the order of alternatives in Action and the ranges in
 * groupOf must change together. The with... helpers at the end copy the state and replace one part
 * of it.
 */
#include "store/Reducer.h"

#include "store/Action.h"
#include "store/EntityIds.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
enum class CaseGroup
{
    projectSettings,
    trackList,
    trackProperties,
    devices,
    midiAndMasterEffects,
    automation,
    clips,
    sessionAndView
};

// Each bound is the last index of its group and the tests run upwards, so index 19 is a project
// setting and 20 a track list action. Inserting an alternative into Action shifts the later
// indices, and the bounds after it must shift as well.
CaseGroup groupOf (std::size_t index)
{
    if (index <= 19)
        return CaseGroup::projectSettings;
    // These two kinds belong here by meaning, not by position. They are tested by type ahead of
    // the later ranges, which would otherwise claim them.
    if (index <= 23 || index == actionKindIndex<ReplaceTrackStateAction> || index == actionKindIndex<MoveTrackAction>)
        return CaseGroup::trackList;
    if (index <= 62)
        return CaseGroup::trackProperties;
    if (index <= 91)
        return CaseGroup::devices;
    if (index <= 114)
        return CaseGroup::midiAndMasterEffects;
    if (index <= 128)
        return CaseGroup::automation;
    if (index <= 172)
        return CaseGroup::clips;
    return CaseGroup::sessionAndView;
}

bool trackIdTaken (const AppState& state, juce::int64 id)
{
    // An id of 0 never counts as taken, so an action carrying it goes on to its case.
    return id != 0 && state.findTrackIndex (id) >= 0;
}

bool contentIdTaken (const AppState& state, juce::int64 id)
{
    return id != 0 && state.findContent (id) != nullptr;
}

// An action that creates a track or a clip under an id of its own must not
// reuse an id the state already holds: the new entity would replace or shadow
// the existing one.
bool createsUnderTakenId (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<AddTrackAction> (&action))
        return trackIdTaken (state, a->trackId);
    if (const auto* a = std::get_if<DuplicateTrackAction> (&action))
        return trackIdTaken (state, a->newTrackId);
    if (const auto* a = std::get_if<CreateContentAction> (&action))
        return contentIdTaken (state, a->contentId);
    if (const auto* a = std::get_if<DuplicateContentAction> (&action))
        return contentIdTaken (state, a->newContentId);
    return false;
}

// Kinds whose cases may take new ids from the state's own counters.
bool allocatesFromCounters (const Action& action)
{
    return std::holds_alternative<AddTrackAction> (action) || std::holds_alternative<DuplicateTrackAction> (action)
           || std::holds_alternative<CreateContentAction> (action)
           || std::holds_alternative<UpsertContentAction> (action)
           || std::holds_alternative<DuplicateContentAction> (action)
           || std::holds_alternative<DuplicateContentToTrackAction> (action)
           || std::holds_alternative<SplitContentAction> (action)
           || std::holds_alternative<SplitSelectedClipsAction> (action)
           || std::holds_alternative<MergeSelectedClipsAction> (action) || std::holds_alternative<PasteAction> (action);
}

// A counter behind the ids in use (a hand-edited or damaged file, a state
// received from elsewhere) would hand out an id that names an existing track
// or clip, and the new entity would silently replace it.
bool countersBehindIdsInUse (const AppState& state, juce::int64& maxTrackId, juce::int64& maxContentId)
{
    maxTrackId = 0;
    maxContentId = 0;
    for (const auto& t : state.tracks)
        maxTrackId = std::max (maxTrackId, t.trackId);
    for (const auto& [id, content] : state.contents)
        maxContentId = std::max (maxContentId, id);
    // A counter must be above the highest id, not equal to it: with tracks 1, 2 and 7, a
    // nextTrackId of 7 is behind and 8 is not.
    return state.nextTrackId <= maxTrackId || state.nextContentId <= maxContentId;
}

AppState reduceGroup (const AppState& state, const Action& action);
} // namespace

AppState reduce (const AppState& state, const Action& action)
{
    // A valueless variant reports the largest possible index, which groupOf would place in the
    // last group.
    if (action.valueless_by_exception())
        throw std::bad_variant_access();

    if (createsUnderTakenId (state, action))
        return state;

    juce::int64 maxTrackId = 0, maxContentId = 0;
    if (allocatesFromCounters (action) && countersBehindIdsInUse (state, maxTrackId, maxContentId))
    {
        auto repaired = state;
        // The maximum keeps a counter that is already ahead, so repairing one never lowers the
        // other.
        repaired.nextTrackId = std::max (repaired.nextTrackId, idCounterAfter (maxTrackId));
        repaired.nextContentId = std::max (repaired.nextContentId, idCounterAfter (maxContentId));
        auto next = reduceGroup (repaired, action);
        // The comparison is with repaired, the state the case was given. If the case did nothing,
        // the caller gets its own state back, and the counter repair alone does not show up as a
        // change.
        if (next == repaired)
            return state;
        return next;
    }

    return reduceGroup (state, action);
}

namespace
{
AppState reduceGroup (const AppState& state, const Action& action)
{
    switch (groupOf (action.index()))
    {
    case CaseGroup::projectSettings:
        return reduceProjectSettings (state, action);
    case CaseGroup::trackList:
        return reduceTrackList (state, action);
    case CaseGroup::trackProperties:
        return reduceTrackProperties (state, action);
    case CaseGroup::devices:
        return reduceDevices (state, action);
    case CaseGroup::midiAndMasterEffects:
        return reduceMidiAndMasterEffects (state, action);
    case CaseGroup::automation:
        return reduceAutomation (state, action);
    case CaseGroup::clips:
        return reduceClips (state, action);
    case CaseGroup::sessionAndView:
        return reduceSessionAndView (state, action);
    }
    return state;
}
} // namespace

AppState withProject (const AppState& state, ProjectState project)
{
    auto next = state;
    next.project = std::move (project);
    next.isDirty = true;
    return next;
}

AppState withTrack (const AppState& state, int trackIndex, TrackState track)
{
    auto next = state;
    // isDirty is set only inside the range check, so a bad index does not mark the project as
    // changed.
    if (trackIndex >= 0 && trackIndex < (int)next.tracks.size())
    {
        next.tracks[(std::size_t)trackIndex] = std::move (track);
        next.isDirty = true;
    }
    return next;
}

AppState withSelectedContents (const AppState& state, const std::vector<juce::int64>& contentIds)
{
    auto next = state;
    next.editorView.selectedContentIds = contentIds;

    const std::unordered_set<juce::int64> selected (contentIds.begin(), contentIds.end());
    // Writes the flag of every clip, which also clears clips that were selected before. An id
    // without a clip stays in selectedContentIds but sets no flag.
    for (auto& [id, content] : next.contents)
        content.selected = selected.count (id) != 0;
    return next;
}
} // namespace VirodadStore
