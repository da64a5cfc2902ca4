/*
 * Joins the selected note clips into one new clip and cuts clips in two at a beat. Both work on a
 * copy of the state and return the original one when an action does not apply or no clip id is
 * left, so a refused edit changes nothing. Notes are held in content time, which a clip shows
 * through a window starting at contentStartOffset; merging moves the visible parts to the merged
 * clip's time, and splitting moves them to each part's own. Splitting several clips runs the
 * single split repeatedly, each on the result of the one before.
 */
#include "store/reducer/SplitMergeCases.h"

#include "store/EntityIds.h"
#include "store/reducer/ClipLoopRule.h"
#include "store/reducer/ClipNotes.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/DrumStepRange.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
using Id = juce::int64;

// In beats. Note pieces no longer than this are rounding residue and are dropped.
constexpr double epsilon = 1e-9;

// ---------------------------------------------------------------- merge

// Clips in the order their notes are gathered: by start beat, equal starts by
// id. The order depends only on which clips are merged, never on the order of
// the selection or of the sort, so every peer merges alike.
std::vector<Id> mergeOrder (const AppState& state, std::vector<Id> ids)
{
    // at() throws for an unknown id, so the ids must exist in the state; selectedNoteClips has
    // already filtered out those that do not.
    std::stable_sort (ids.begin(), ids.end(),
                      [&state] (Id a, Id b)
                      {
                          const auto startA = state.contents.at (a).startBeat;
                          const auto startB = state.contents.at (b).startBeat;
                          return startA < startB || (startA == startB && a < b);
                      });
    return ids;
}

juce::int64 inMillionths (double beats)
{
    // Rounding lets values that differ only by arithmetic noise share a key: 0.3333333 and
    // 0.33333334 both give 333333.
    return std::llround (beats * 1.0e6);
}

// Notes of the merge, one per pitch, start and duration (in millionths of a
// beat): the first gathered wins, and it comes from the earlier clip in the
// merge order, so the result never depends on who merges.
class MergedNotes
{
public:
    void add (const ClipNote& note)
    {
        // try_emplace leaves an existing entry alone, which is what makes the first note win.
        // Velocity is not in the key, so a duplicate that differs only in velocity is dropped.
        byKey.try_emplace (std::make_tuple (note.pitch, inMillionths (note.start), inMillionths (note.duration)), note);
    }

    bool empty() const { return byKey.empty(); }

    // By start, pitch, duration and velocity, each ascending.
    juce::var toVar() const
    {
        std::vector<ClipNote> notes;
        notes.reserve (byKey.size());

        for (const auto& [key, note] : byKey)
            notes.push_back (note);

        // The map is ordered by pitch first, so the notes have to be sorted again to come out in
        // time order.
        std::stable_sort (notes.begin(), notes.end(),
                          [] (const ClipNote& a, const ClipNote& b) {
                              return std::tie (a.start, a.pitch, a.duration, a.velocity) <
                                     std::tie (b.start, b.pitch, b.duration, b.velocity);
                          });

        juce::Array<juce::var> array;
        array.ensureStorageAllocated ((int)notes.size());

        for (const auto& note : notes)
            array.add (clipNoteToVar (note));

        return juce::var (std::move (array));
    }

private:
    std::map<std::tuple<int, juce::int64, juce::int64>, ClipNote> byKey;
};

// The visible part of every note of the clip, placed relative to mergeStart.
void gatherVisibleNotes (const ContentState& clip, double mergeStart, MergedNotes& notes)
{
    // A clip at beat 8 with offset 2 and length 4 shows content 2 to 6. Its note at 1 lasting 3 is
    // visible from 2 to 4; with mergeStart 4 it lands at 2 + 8 - 2 - 4 = 4 and lasts 2.
    const auto offset = clip.contentStartOffset;
    const auto windowEnd = offset + clip.lengthBeats;

    forEachNoteObject (clip.notesData,
                       [&] (const juce::var& object)
                       {
                           auto note = readClipNote (object, 0.0);
                           const auto end = note.start + note.duration;

                           // Touching the window is not enough: a note ending exactly at its start
                           // or beginning exactly at its end is left out.
                           if (offset >= end || note.start >= windowEnd)
                               return;

                           const auto visibleStart = std::max (offset, note.start);
                           const auto visibleLength = std::min (windowEnd, end) - visibleStart;

                           if (visibleLength <= epsilon)
                               return;

                           note.start = visibleStart + clip.startBeat - offset - mergeStart;
                           // The sums above can leave a tiny positive or negative start where zero
                           // is meant.
                           if (std::abs (note.start) <= epsilon)
                               note.start = 0.0;
                           note.duration = visibleLength;
                           notes.add (note);
                       });
}

// The selected note clips, each once, in selection order.
std::vector<Id> selectedNoteClips (const AppState& state)
{
    std::vector<Id> ids;
    std::unordered_set<Id> seen;

    for (const auto id : state.editorView.selectedContentIds)
    {
        const auto* content = state.findContent (id);

        // The insert comes last, so only ids that passed the other tests are recorded. Selected
        // ids without a clip are skipped.
        if (content != nullptr && content->type == ContentState::Type::Notes && seen.insert (id).second)
            ids.push_back (id);
    }

    return ids;
}

// ---------------------------------------------------------------- split

// The notes of a clip's window cut at a point of content time: the part
// before goes left, the part after goes right, each relative to its part.
struct DividedNotes
{
    juce::var left, right;
};

DividedNotes divideNotes (const ContentState& clip, double cutInContent)
{
    // With offset 2, length 8 and a cut at content time 5, a note at 4 lasting 3 becomes a left
    // note at 2 lasting 1 and a right note at 0 lasting 2.
    const auto offset = clip.contentStartOffset;
    const auto windowEnd = offset + clip.lengthBeats;
    juce::Array<juce::var> left, right;

    forEachNoteObject (clip.notesData,
                       [&] (const juce::var& object)
                       {
                           const auto note = readClipNote (object, 1.0);
                           const auto from = std::max (offset, note.start);
                           const auto to = std::min (note.start + note.duration, windowEnd);

                           // Skips notes outside the window as well as notes without a length.
                           if (from >= to)
                               return;

                           // This test and the one below are independent, so a note that spans the
                           // cut yields a piece on both sides.
                           if (cutInContent > from)
                           {
                               auto part = note;
                               part.start = from - offset;
                               part.duration = std::min (cutInContent, to) - from;
                               if (part.duration > epsilon)
                                   left.add (clipNoteToVar (part));
                           }

                           if (cutInContent < to)
                           {
                               const auto partFrom = std::max (from, cutInContent);
                               auto part = note;
                               part.start = partFrom - cutInContent;
                               part.duration = to - partFrom;
                               if (part.duration > epsilon)
                                   right.add (clipNoteToVar (part));
                           }
                       });

    return {juce::var (std::move (left)), juce::var (std::move (right))};
}

bool isLooped (const ContentState& clip)
{
    // A clip counts as looped only if the loop rule keeps a loop for its present length, not
    // merely because a loop length is stored.
    return loopLengthKeptFor (clip.loopLengthBeats, clip.lengthBeats) > 0.0;
}

bool strictlyInside (const ContentState& clip, double beat)
{
    // Both ends are excluded because a cut there would leave a part of zero length: a clip from 4
    // to 8 can be cut at 5 but not at 4 or 8.
    return clip.startBeat < beat && beat < clip.startBeat + clip.lengthBeats;
}

AppState splitContent (const AppState& state, Id contentId, double splitAtBeat)
{
    const auto* found = state.findContent (contentId);

    if (found == nullptr || !strictlyInside (*found, splitAtBeat))
        return state;

    const auto& clip = *found;
    const auto length = clip.lengthBeats;
    // Distance from the clip's start. A clip at 8 with length 6 split at 10 has cut 2, giving a
    // left part from 8 to 10 and a right part from 10 to 14.
    const auto cut = splitAtBeat - clip.startBeat;
    const auto offset = clip.contentStartOffset;
    const auto source = clip.resolvedSourceId();

    auto next = state;
    // The id is taken from the copy's counter, so returning the original state below discards that
    // too.
    const auto takenId = takeCounterId (next.nextContentId);
    if (!takenId)
        return state; // no clip id left for the right part
    const auto rightId = *takenId;

    // The left part keeps the clip's id and fade-in, the right part gets the new id and keeps the
    // fade-out. The edges at the cut have no fade.
    auto left = clip;
    left.lengthBeats = cut;
    left.fadeOutBeats = 0.0;
    left.fadeOutIsAuto = false;
    left.fadeOutUserSized = false;

    auto right = clip;
    right.id = rightId;
    right.startBeat = splitAtBeat;
    right.lengthBeats = length - cut;
    right.selected = false;
    right.fadeInBeats = 0.0;
    right.fadeInIsAuto = false;
    right.fadeInUserSized = false;

    // Tested before sharing, so a looped clip takes this branch even when other clips use the same
    // content.
    if (isLooped (clip))
    {
        // Same content, same offset: the loop starts over at the cut.
        right.sourceContentId = source;
        // The loop rule is applied again because both parts are now shorter than the clip it was
        // last applied to.
        left.loopLengthBeats = loopLengthKeptFor (left.loopLengthBeats, left.lengthBeats);
        right.loopLengthBeats = loopLengthKeptFor (right.loopLengthBeats, right.lengthBeats);
    }
    else if (aliasGroupSize (state, source) >= 2)
    {
        // Shared content: each part shows its own window of it.
        right.sourceContentId = source;
        right.contentStartOffset = offset + cut;
    }
    else
    {
        // Unshared content: the right part becomes its own source, so later edits to one part do
        // not reach the other through a common source.
        right.sourceContentId = rightId;
        right.contentStartOffset = offset + cut;

        if (clip.type == ContentState::Type::Notes && clip.notesData.isArray())
        {
            auto divided = divideNotes (clip, offset + cut);
            left.notesData = std::move (divided.left);
            right.notesData = std::move (divided.right);
            // divideNotes has already made the notes relative to each part, so an offset kept here
            // would shift them a second time.
            left.contentStartOffset = 0.0;
            right.contentStartOffset = 0.0;
        }
        else if (clip.type == ContentState::Type::Beats)
        {
            // With offset 2, cut 4 and length 16 the left part takes 2 to 6 and the right part 6
            // to 18. A negative offset counts as 0.
            const auto from = std::max (offset, 0.0);
            const auto stepLimit = std::clamp (clip.beatsNumSteps, 4, 64);
            applyDrumStepRange (left, drumStepRange (from, from + cut, stepLimit));
            applyDrumStepRange (right, drumStepRange (from + cut, from + length, stepLimit));
        }
    }

    const auto trackIndex = clip.trackIndex;
    // The left part replaces the clip under its old id, so only the right part's id has to be
    // added to the track. If the track index is invalid, the right part is still stored but listed
    // on no track.
    next.contents.insert_or_assign (contentId, std::move (left));
    next.contents.insert_or_assign (rightId, std::move (right));

    if (isValidTrackIndex (next, trackIndex))
        next.tracks[(std::size_t)trackIndex].contentIds.push_back (rightId);

    next.isDirty = true;
    return next;
}
} // namespace

AppState reduceMergeSelectedClips (const AppState& state, const MergeSelectedClipsAction& action)
{
    // Cheap early exit that counts every selected id. The test below counts distinct note clips,
    // so one note clip and one sample clip still leave the state as it was.
    if (state.editorView.selectedContentIds.size() < 2)
        return state;

    const auto collected = selectedNoteClips (state);

    if (collected.size() < 2 || !isValidTrackIndex (state, action.targetTrackIndex))
        return state;

    const auto ordered = mergeOrder (state, collected);
    auto mergeStart = state.contents.at (ordered.front()).startBeat;
    auto mergeEnd = mergeStart;

    // The end needs the whole loop, since an early clip can outlast later ones: clips from 0 to 8
    // and 4 to 6 merge into 0 to 8.
    for (const auto id : ordered)
    {
        const auto& clip = state.contents.at (id);
        mergeStart = std::min (mergeStart, clip.startBeat);
        mergeEnd = std::max (mergeEnd, clip.startBeat + clip.lengthBeats);
    }

    MergedNotes notes;

    for (const auto id : ordered)
        gatherVisibleNotes (state.contents.at (id), mergeStart, notes);

    // Nothing to merge: the clips stay.
    if (notes.empty())
        return state;

    auto next = state;
    const auto takenId = takeCounterId (next.nextContentId);
    if (!takenId)
        return state; // no clip id left for the merged clip
    const auto mergedId = *takenId;

    // Only the merged note clips are removed; other selected clips stay in the project. This waits
    // until notes and an id are secured, so no clip is lost to a failed merge.
    for (const auto id : ordered)
        removeContent (next, id);
    // Starts from defaults, so settings of the original clips that are not set below are not
    // carried over.
    ContentState merged;
    merged.id = mergedId;
    merged.sourceContentId = mergedId;
    merged.trackIndex = action.targetTrackIndex;
    merged.type = ContentState::Type::Notes;
    merged.name = "Merged";
    merged.startBeat = mergeStart;
    merged.lengthBeats = mergeEnd - mergeStart;
    merged.contentStartOffset = 0.0;
    merged.notesData = notes.toVar();

    next.contents.insert_or_assign (mergedId, std::move (merged));
    next.tracks[(std::size_t)action.targetTrackIndex].contentIds.push_back (mergedId);
    next.isDirty = true;
    return withSelectedContents (next, {mergedId});
}

AppState reduceSplitContent (const AppState& state, const SplitContentAction& action)
{
    return splitContent (state, action.contentId, action.splitAtBeat);
}

AppState reduceSplitSelectedClips (const AppState& state, const SplitSelectedClipsAction& action)
{
    const auto& selected = state.editorView.selectedContentIds;

    if (selected.empty())
        return state;

    auto working = state;
    auto selection = selected;
    bool anySplit = false;

    // Iterates the original selection while working changes, so the new right parts are not split
    // again in the same pass.
    for (const auto id : selected)
    {
        const auto* clip = working.findContent (id);

        if (clip == nullptr || !strictlyInside (*clip, action.splitAtBeat))
            continue;

        // Has to be read before the split, because splitContent takes its id from this counter.
        const auto rightId = working.nextContentId;
        auto result = splitContent (working, id, action.splitAtBeat);

        // splitContent reports no failure; a grown clip count is the sign that a right part was
        // added.
        if (result.contents.size() > working.contents.size())
        {
            working = std::move (result);
            selection.push_back (rightId);
            anySplit = true;
        }
    }

    if (!anySplit)
        return state;

    // Left parts keep their ids and stay selected, and the right parts follow at the end:
    // splitting 3 and 7 selects 3, 7 and then the two new clips.
    return withSelectedContents (working, selection);
}
} // namespace VirodadStore
