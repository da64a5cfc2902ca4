/*
 * Computes the next state for each action that creates, removes, places, sizes, renames or copies
 * clips. The old state is only read; changes go into a copy, and a case that cannot find its clip
 * or track returns the old state, with isDirty untouched. A clip is recorded twice, in the
 * contents map and in the contentIds list of its track, so cases that add a clip or change its
 * track must update both and keep them in line with the clip's trackIndex. New ids pass through
 * takeContentId, and limits on start and length are applied before a clip is stored.
 */
#include "store/reducer/ClipPlacementCases.h"

#include "store/EntityIds.h"
#include "store/TimelineLimits.h"
#include "store/json/AutomationLaneJson.h"
#include "store/json/ContentJson.h"
#include "store/reducer/ClipLoopRule.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/GeneratedClips.h"
#include "store/reducer/NoteExtent.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace VirodadStore
{
namespace
{
using Id = juce::int64;

// In characters. A longer name is cut by reduceRenameContent, not refused.
constexpr int longestClipName = 256;
// Ids from 2^52 up come from the store's allocator, never from the counter.
constexpr Id firstAllocatedId = (Id)1 << 52;

bool contains (const std::vector<Id>& ids, Id id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

// Keeps an id from being listed twice when reduceCreateContent or reduceUpsertContent replaces a
// clip that is already on the track.
void appendUnlessListed (std::vector<Id>& ids, Id id)
{
    if (!contains (ids, id))
        ids.push_back (id);
}

void eraseFirst (std::vector<Id>& ids, Id id)
{
    if (const auto found = std::find (ids.begin(), ids.end(), id); found != ids.end())
        ids.erase (found);
}

// The id a new clip takes: the action's own, or the state's next one;
// nothing once the counter has no id left.
std::optional<Id> takeContentId (AppState& state, Id requested)
{
    // An explicit id leaves the counter alone. The state passed in must be the copy the caller
    // will return, because the counter lives in it.
    if (requested != 0)
        return requested;

    return takeCounterId (state.nextContentId);
}

// A bassist that follows the project plays over the harmony at its new place.
void followHarmonyAfterMove (ContentState& content, Id contentId, const AppState& previous)
{
    // Callers set the new startBeat, and trackIndex if it changes, before this call, since the
    // content is regenerated with the values it holds now.
    const auto& project = previous.project;

    if (content.generatorType != 2 || content.generatorMode != 0)
        return;

    // Without any chord or scale events there is no harmony to follow, so the clip keeps its
    // notes.
    if (project.harmonyChordEvents.empty() && project.harmonyScaleEvents.empty())
        return;

    regenerateGeneratedContent (content, contentId, previous, project);
}

// Shortening a note clip drops the clip automation past its new end.
void trimClipAutomation (ContentState& content, double oldLengthBeats)
{
    // The 1e-9 margin stops a change that is mere rounding from counting as shortening. The
    // negated comparison also makes a NaN length return here.
    if (content.type != ContentState::Type::Notes || !(content.lengthBeats < oldLengthBeats - 1e-9) ||
        !content.clipAutomationData.isArray())
        return;

    auto lanes = automationLanesFromVar (content.clipAutomationData);
    // A point exactly on the new end stays: at length 4 a point at 4.0 is kept and one at 4.01 is
    // dropped.
    const auto end = content.lengthBeats + 1e-9;
    bool trimmed = false;

    for (auto& lane : lanes)
    {
        const auto before = lane.points.size();
        lane.points.erase (std::remove_if (lane.points.begin(), lane.points.end(),
                                           [end] (const AutomationPoint& p) { return p.beatPosition > end; }),
                           lane.points.end());
        trimmed = trimmed || lane.points.size() != before;
    }

    // Written back only when a lane lost a point; otherwise the stored data is not rebuilt.
    if (trimmed)
        content.clipAutomationData = automationLanesToVar (lanes);
}

// The length that fits the clip's content, or nothing to keep the current one.
std::optional<double> fittedLength (const ContentState& content, const ProjectState& project)
{
    // A negative offset counts as 0, so it cannot make the clip longer than its content.
    const auto offset = std::max (content.contentStartOffset, 0.0);

    switch (content.type)
    {
    case ContentState::Type::Notes:
        // Rounds up to whole beats, with one beat as the minimum. Notes that end at beat 7.25 with
        // an offset of 2 give ceil (5.25) = 6.
        if (const auto end = notesEndBeat (content.notesData))
            return std::max (std::ceil (*end - offset), 1.0);
        return std::nullopt;

    case ContentState::Type::Sample:
        // Turns seconds into beats: 2.5 s at 120 bpm is 5 beats, and an offset of 1 leaves 4. The
        // tiny minimum keeps the length positive when the offset lies past the sample's end.
        // Without a tempo or a sample length there is nothing to compute from.
        if (project.bpm > 0.0 && content.sampleLengthSeconds > 0.0)
            return std::max (project.bpm / 60.0 * content.sampleLengthSeconds - offset, 1e-6);
        return std::nullopt;

    case ContentState::Type::Beats:
        // Four steps make one beat, so 16 steps with no offset give 4 beats.
        return std::max (content.beatsNumSteps * 0.25 - offset, shortestClipBeats);

    case ContentState::Type::Automation:
        break;
    }

    return std::nullopt;
}

// A copy of a clip for the duplicate cases: its own id, not selected, and in
// the source's alias group only when asked to be.
ContentState copyOfContent (const ContentState& original, Id newId, bool asAlias)
{
    auto copy = original;
    copy.id = newId;
    // Uses the resolved source, so the alias of an alias joins the same group instead of naming
    // the alias it was copied from.
    copy.sourceContentId = asAlias ? original.resolvedSourceId() : newId;
    copy.selected = false;
    return copy;
}
} // namespace

AppState reduceCreateContent (const AppState& state, const CreateContentAction& action)
{
    // A non-zero targetTrackId takes precedence over trackIndex. The index is checked next in
    // either case, because it is later used to subscript the track list.
    const auto trackIndex = action.targetTrackId != 0 ? state.findTrackIndex (action.targetTrackId) : action.trackIndex;

    if (!isValidTrackIndex (state, trackIndex))
        return state;

    auto next = state;
    const auto taken = takeContentId (next, action.contentId);
    if (!taken)
        return state;
    const auto id = *taken;

    ContentState content;
    content.id = id;
    content.sourceContentId = id;
    content.trackIndex = trackIndex;
    // Out-of-range numbers go to the nearest end, so 7 becomes 3 and the cast gets a value from 0
    // to 3.
    content.type = (ContentState::Type)clampToRange (action.type, 0, 3);
    content.name = action.name.isNotEmpty() ? action.name : "Clip " + juce::String (id);
    // The start is limited first, with room for the shortest clip, because the length limit on the
    // next line depends on the final start.
    content.startBeat = limitClipStart (action.startBeat, shortestClipBeats);
    content.lengthBeats = limitTimelineLength (content.startBeat, action.lengthBeats, shortestClipBeats);

    if (content.type == ContentState::Type::Sample)
    {
        content.sampleFilePath = action.sampleFilePath;
        content.sampleRate = action.sampleRate;
        content.sampleLengthSeconds = action.sampleLengthSeconds;
        content.sampleLoaded = action.sampleLoaded;
    }

    // An explicit id that is already in use replaces that clip.
    next.contents.insert_or_assign (id, std::move (content));
    appendUnlessListed (next.tracks[(std::size_t)trackIndex].contentIds, id);
    // The new clip becomes the whole selection and its track the only selected one.
    next.editorView.selectedTrackIndices = {trackIndex};
    next.isDirty = true;
    return withSelectedContents (next, {id});
}

AppState reduceDeleteContent (const AppState& state, const DeleteContentAction& action)
{
    // removeContent sets isDirty even for an unknown id, so the check has to come first.
    if (state.findContent (action.contentId) == nullptr)
        return state;

    return withoutContent (state, action.contentId);
}

AppState reduceUpsertContent (const AppState& state, const UpsertContentAction& action)
{
    const auto id = action.contentId;
    auto content = contentStateFromVar (action.contentData);
    // The action's id overrides any id inside the data, so the map key and the clip's own id
    // agree.
    content.id = id;

    const auto trackIndex = content.trackIndex;

    if (!isValidTrackIndex (state, trackIndex))
        return state;

    auto next = state;

    // A clip that moves to another track leaves the old one's list.
    if (const auto* existing = state.findContent (id);
        existing != nullptr && existing->trackIndex != trackIndex && isValidTrackIndex (state, existing->trackIndex))
    {
        auto& oldIds = next.tracks[(std::size_t)existing->trackIndex].contentIds;
        oldIds.erase (std::remove (oldIds.begin(), oldIds.end(), id), oldIds.end());
    }

    next.contents.insert_or_assign (id, std::move (content));
    appendUnlessListed (next.tracks[(std::size_t)trackIndex].contentIds, id);

    // Keeps the counter ahead of ids that came with an action, so it does not hand out the same
    // one later: id 40 while the counter is at 12 moves it to 41. Ids in the allocator's range are
    // left out, since following one would push the counter into that range.
    if (id < firstAllocatedId && id >= next.nextContentId)
        next.nextContentId = id + 1;

    next.isDirty = true;
    return next;
}

AppState reduceDeleteSelectedContents (const AppState& state, const DeleteSelectedContentsAction&)
{
    if (state.editorView.selectedContentIds.empty())
        return state;

    auto next = state;

    // Walks the old state's list on purpose: removeContent erases from the selection in next,
    // which would invalidate iterators over that list.
    for (const auto id : state.editorView.selectedContentIds)
        removeContent (next, id);

    next.editorView.selectedContentIds.clear();
    return next;
}

AppState reduceMoveContent (const AppState& state, const MoveContentAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr)
        return state;

    auto content = *found;
    // Moving keeps the length, so the start is limited with the clip's full length in mind.
    content.startBeat = limitClipStart (action.newStartBeat, content.lengthBeats);
    followHarmonyAfterMove (content, action.contentId, state);
    return withContent (state, action.contentId, std::move (content));
}

AppState reduceMoveContentToTrack (const AppState& state, const MoveContentToTrackAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr || !isValidTrackIndex (state, action.newTrackIndex))
        return state;

    const auto oldTrackIndex = found->trackIndex;
    auto content = *found;
    content.trackIndex = action.newTrackIndex;
    content.startBeat = limitClipStart (action.newStartBeat, content.lengthBeats);
    followHarmonyAfterMove (content, action.contentId, state);

    auto next = withContent (state, action.contentId, std::move (content));

    // A clip whose old track index is not valid has no list to leave.
    if (isValidTrackIndex (next, oldTrackIndex))
        eraseFirst (next.tracks[(std::size_t)oldTrackIndex].contentIds, action.contentId);

    // The clip goes to the end of the list. For a move within one track the old entry has just
    // been erased, so the clip is still listed once.
    next.tracks[(std::size_t)action.newTrackIndex].contentIds.push_back (action.contentId);
    return next;
}

AppState reduceResizeContent (const AppState& state, const ResizeContentAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr)
        return state;

    auto content = *found;
    // Start and length may both change, so the old length plays no part: the start is limited for
    // the shortest clip, then the length for that start.
    content.startBeat = limitClipStart (action.newStartBeat, shortestClipBeats);
    content.lengthBeats = limitTimelineLength (content.startBeat, action.newLengthBeats, shortestClipBeats);
    // Marks the length as set by hand until reduceResetContentLengthToAuto clears the mark.
    content.lengthIsManual = true;
    content.contentStartOffset = limitTimelineBeat (action.newContentStartOffset);

    // Negative (or NaN) keeps the loop; below the shortest loop clears it.
    const auto requested = action.newLoopLengthBeats;
    // With a current loop of 4, a request of -1 keeps 4, 2 gives 2 and 0.01 gives 0.
    const auto wanted =
        !(requested >= 0.0) ? content.loopLengthBeats : (requested >= shortestLoopBeats ? requested : 0.0);
    // Even a kept loop is tested against the new length: a loop of 4 in a clip shortened to 4
    // beats becomes 0, because the clip no longer outlasts one pass.
    content.loopLengthBeats = loopLengthKeptFor (wanted, content.lengthBeats);

    // Comes after the start, length, offset and loop are set, so the generator is given the
    // resized clip.
    if (content.generatorType != 0 && content.generatorMode == 0)
        regenerateGeneratedContent (content, action.contentId, state, state.project);

    // content already holds the new length, so the old one is taken from the untouched clip in
    // state.
    trimClipAutomation (content, found->lengthBeats);
    return withContent (state, action.contentId, std::move (content));
}

AppState reduceSetContentLoop (const AppState& state, const SetContentLoopAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr)
        return state;

    // Forbidding loops clears the length and sets loopDisabled as well, which keeps a forbidden
    // loop distinct from a loop length of 0 on a clip that may loop.
    const auto loop = action.allowLooping ? loopLengthKeptFor (action.loopLengthBeats, found->lengthBeats) : 0.0;
    const auto disabled = !action.allowLooping;

    // A request that changes nothing returns early and so does not set isDirty.
    if (std::abs (loop - found->loopLengthBeats) < 1e-9 && found->loopDisabled == disabled)
        return state;

    auto content = *found;
    content.loopLengthBeats = loop;
    content.loopDisabled = disabled;
    return withContent (state, action.contentId, std::move (content));
}

AppState reduceResetContentLengthToAuto (const AppState& state, const ResetContentLengthToAutoAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr)
        return state;

    auto content = *found;
    // Cleared even when no fitting length can be worked out and the current one stays.
    content.lengthIsManual = false;

    if (const auto length = fittedLength (content, state.project))
        content.lengthBeats = *length;

    // Must follow the length change, since a shorter clip may no longer hold its loop.
    content.loopLengthBeats = loopLengthKeptFor (content.loopLengthBeats, content.lengthBeats);
    return withContent (state, action.contentId, std::move (content));
}

AppState reduceConvertAliasContents (const AppState& state, const ConvertAliasContentsAction& action)
{
    auto next = state;
    bool converted = false;

    for (const auto id : action.contentIds)
    {
        const auto found = next.contents.find (id);

        if (found == next.contents.end())
            continue;

        auto& content = found->second;

        // Source 0 or the clip's own id means it is not an alias. An id listed twice is therefore
        // skipped the second time.
        if (content.type != ContentState::Type::Notes || content.sourceContentId == 0 || content.sourceContentId == id)
            continue;

        // Leaves its group with the copy of the data it already holds.
        content.sourceContentId = id;
        converted = true;
    }

    if (!converted)
        return state;

    next.isDirty = true;
    return next;
}

AppState reduceRenameContent (const AppState& state, const RenameContentAction& action)
{
    const auto name = action.newName.substring (0, longestClipName);
    return editAliasGroup (state, action.contentId, [&name] (ContentState& content) { content.name = name; });
}

AppState reduceDuplicateContent (const AppState& state, const DuplicateContentAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr)
        return state;

    auto next = state;
    const auto taken = takeContentId (next, action.newContentId);
    if (!taken)
        return state;
    const auto id = *taken;
    // With no offset given, the copy of a clip at beat 8 that is 4 beats long starts at 12,
    // subject to the start limit.
    auto copy = copyOfContent (*found, id, action.asAlias);
    // No positive offset: the copy follows the clip directly.
    copy.startBeat = limitClipStart (found->startBeat + (action.offsetBeats > 0.0 ? action.offsetBeats : found->lengthBeats),
                                     copy.lengthBeats);

    const auto trackIndex = copy.trackIndex;
    next.contents.insert_or_assign (id, std::move (copy));

    // The copy of a clip with no valid track is stored but listed nowhere. The selection is left
    // as it is.
    if (isValidTrackIndex (next, trackIndex))
        next.tracks[(std::size_t)trackIndex].contentIds.push_back (id);

    next.isDirty = true;
    return next;
}

AppState reduceDuplicateContentToTrack (const AppState& state, const DuplicateContentToTrackAction& action)
{
    const auto* found = state.findContent (action.contentId);

    if (found == nullptr || !isValidTrackIndex (state, action.destTrackIndex))
        return state;

    auto next = state;
    // The action carries no id for the copy, so 0 makes the counter supply one.
    const auto taken = takeContentId (next, 0);
    if (!taken)
        return state;
    const auto id = *taken;
    auto copy = copyOfContent (*found, id, action.asAlias);
    copy.trackIndex = action.destTrackIndex;
    copy.startBeat = limitClipStart (action.destStartBeat, copy.lengthBeats);

    next.contents.insert_or_assign (id, std::move (copy));
    next.tracks[(std::size_t)action.destTrackIndex].contentIds.push_back (id);
    next.isDirty = true;

    // The clone takes the original's place in the selection.
    auto selection = state.editorView.selectedContentIds;
    // Other selected clips stay selected: with 5 and 7 selected, duplicating 5 as 20 leaves 7 and
    // 20. Repeating this for each clip ends with just the copies selected.
    selection.erase (std::remove (selection.begin(), selection.end(), action.contentId), selection.end());
    selection.push_back (id);
    return withSelectedContents (next, selection);
}
} // namespace VirodadStore
