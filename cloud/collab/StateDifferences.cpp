/*
 * Works out the actions and track changes that lead from one document state to another, and checks
 * them again when the state has moved on since. captureInverse compares two states, stores the
 * clip actions for both directions and the track changes in a PendingSend, and replays the inverse
 * to learn whether it really gives the earlier state. Later trackChangeActions and
 * checkContentActions hold such records against the current state and return either the whole list
 * or nothing, so a caller never gets part of a step. Replaying and merging work on copies; the
 * states passed in are not changed.
 */
#include "cloud/collab/StateDifferences.h"

#include "cloud/collab/CollabSession.h"

#include "store/ActionKinds.h"
#include "store/Reducer.h"
#include "store/json/ContentJson.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <map>
#include <set>

namespace VirodadCollab
{
using namespace VirodadStore;

namespace
{
// Starts from the defaults for the action's kind and sets the three fields that matter here.
// Numeric track properties pass mergeable as true; names, colours and clips pass false.
template <typename Kind> ActionUndoInfo undoInfo (const char* label, bool mergeable)
{
    auto info = makeActionUndoInfoFor<Kind>();
    info.label = label;
    info.recordsUndo = true;
    info.mergeable = mergeable;
    return info;
}

Action upsertOf (const ContentState& clip)
{
    return UpsertContentAction{clip.id, contentStateToVar (clip), undoInfo<UpsertContentAction> ("Update clip", false)};
}

Action deleteOf (juce::int64 id)
{
    return DeleteContentAction{id, undoInfo<DeleteContentAction> ("Delete clip", false)};
}

// Recorded changes name a track by id while the actions want its index, so this gives both. The
// index is written only on a hit, and the pointer is valid only until the track list changes.
const TrackState* trackWithId (const AppState& state, juce::int64 id, int* index = nullptr)
{
    for (size_t i = 0; i < state.tracks.size(); ++i)
        if (state.tracks[i].trackId == id)
        {
            if (index != nullptr)
                *index = (int)i;
            return &state.tracks[i];
        }
    return nullptr;
}

bool floatsDiffer (float a, float b, float tolerance)
{
    return std::abs (a - b) > tolerance;
}

} // namespace

bool contentsEqualIgnoringSelection (const ContentState& a, const ContentState& b)
{
    // The common case needs no copies.
    if (a.selected == b.selected && a.selectedNoteIndices == b.selectedNoteIndices)
        return a == b;
    // Only clips whose selections differ are copied, and clearing both sides leaves the other
    // fields to decide.
    auto x = a, y = b;
    x.selected = y.selected = false;
    x.selectedNoteIndices.clear();
    y.selectedNoteIndices.clear();
    return x == y;
}

namespace
{
bool partsBesideClipsEqual (const AppState& a, const AppState& b)
{
    return a.project == b.project && a.tracks == b.tracks && a.controllerMappings == b.controllerMappings;
}

// The ids, ascending, of the clips that differ apart from selection: held by
// one side only, or by both but unequal. Tables that share their storage (a
// state copied from the other and not edited there) differ nowhere.
std::vector<juce::int64> differingClipIds (const AppState& a, const AppState& b)
{
    std::vector<juce::int64> ids;
    if (&a.contents.get() == &b.contents.get())
        return ids;
    for (const auto& [id, clip] : a.contents)
    {
        const auto other = b.contents.find (id);
        if (other == b.contents.end() || !contentsEqualIgnoringSelection (clip, other->second))
            ids.push_back (id);
    }
    // Adds only ids that the first table lacks, so no id appears twice. With clips 1 and 2 on one
    // side, 2 and 3 on the other and 2 equal in both, the result is 1, 3.
    for (const auto& entry : b.contents)
        if (a.contents.find (entry.first) == a.contents.end())
            ids.push_back (entry.first);
    // The order of a table is not fixed; sorting gives the same list of actions for the same two
    // states.
    std::sort (ids.begin(), ids.end());
    return ids;
}

// Passes true for ignoreSelection to match the comparison that produced the ids.
std::vector<Action> restoreActionsFor (const std::vector<juce::int64>& ids, const AppState& target, const AppState& current)
{
    std::vector<Action> actions;
    for (auto id : ids)
        if (auto a = contentRestoreAction (target, current, id, true))
            actions.push_back (std::move (*a));
    return actions;
}
} // namespace

bool documentsEqual (const AppState& a, const AppState& b)
{
    // With equal sizes a walk over one table is enough: if each of its ids is found in the other,
    // the other cannot hold an extra one.
    if (!partsBesideClipsEqual (a, b) || a.contents.size() != b.contents.size())
        return false;
    if (&a.contents.get() == &b.contents.get())
        return true;
    for (const auto& [id, clip] : a.contents)
    {
        const auto other = b.contents.find (id);
        if (other == b.contents.end() || !contentsEqualIgnoringSelection (clip, other->second))
            return false;
    }
    return true;
}

// Gives the one action that makes this clip in current match target: an upsert when it is missing
// or different, a delete when target does not have it, and nothing when both agree or neither has
// it.
std::optional<Action> contentRestoreAction (const AppState& target, const AppState& current, juce::int64 id, bool ignoreSelection)
{
    const auto wanted = target.contents.find (id);
    const auto present = current.contents.find (id);
    if (wanted != target.contents.end())
    {
        if (present != current.contents.end()
            && (ignoreSelection ? contentsEqualIgnoringSelection (wanted->second, present->second) : wanted->second == present->second))
            return std::nullopt;
        return upsertOf (wanted->second);
    }
    if (present != current.contents.end())
        return deleteOf (id);
    return std::nullopt;
}

// The order of the arguments sets the direction: the actions lead from current to target.
std::vector<Action> contentRestoreActions (const AppState& target, const AppState& current)
{
    return restoreActionsFor (differingClipIds (target, current), target, current);
}

// Tracks are matched by id, so a moved track is no property change. Tracks that exist on one side
// only are passed over here; captureInverse finds such a difference when it compares the replayed
// state.
std::vector<TrackPropertyChange> diffTrackProperties (const AppState& before, const AppState& after)
{
    std::vector<TrackPropertyChange> changes;
    for (const auto& b : before.tracks)
    {
        const auto* a = trackWithId (after, b.trackId);
        if (a == nullptr)
            continue;
        // Differences up to the tolerance are not recorded, so tiny rounding errors make no undo
        // step.
        const auto floatChange = [&] (TrackProperty kind, float x, float y)
        {
            if (floatsDiffer (x, y, 1.0e-6f))
            {
                TrackPropertyChange c;
                c.trackId = b.trackId;
                c.kind = kind;
                c.floatBefore = x;
                c.floatAfter = y;
                changes.push_back (c);
            }
        };
        const auto intChange = [&] (TrackProperty kind, int x, int y)
        {
            if (x != y)
            {
                TrackPropertyChange c;
                c.trackId = b.trackId;
                c.kind = kind;
                c.intBefore = x;
                c.intAfter = y;
                changes.push_back (c);
            }
        };
        floatChange (TrackProperty::volume, b.volume, a->volume);
        floatChange (TrackProperty::pan, b.pan, a->pan);
        if (b.name != a->name)
        {
            TrackPropertyChange c;
            c.trackId = b.trackId;
            c.kind = TrackProperty::name;
            c.textBefore = b.name;
            c.textAfter = a->name;
            changes.push_back (c);
        }
        floatChange (TrackProperty::inputGain, b.audioInputGainDb, a->audioInputGainDb);
        intChange (TrackProperty::midiPlaybackOffset, b.midiPlaybackOffsetMs, a->midiPlaybackOffsetMs);
        intChange (TrackProperty::delayOffset, b.delayOffsetSamples, a->delayOffsetSamples);
        // One action sets both the index and the custom colour, so they travel as one change that
        // uses the int and the text fields together.
        if (b.colorIndex != a->colorIndex || b.customColor != a->customColor)
        {
            TrackPropertyChange c;
            c.trackId = b.trackId;
            c.kind = TrackProperty::color;
            c.intBefore = b.colorIndex;
            c.intAfter = a->colorIndex;
            c.textBefore = b.customColor;
            c.textAfter = a->customColor;
            changes.push_back (c);
        }
    }
    return changes;
}

// Applies a change only while the track still holds the value the change left behind. For a volume
// recorded as 0.5 to 0.8, undo expects 0.8 and sets 0.5; if the volume is 0.6 by now, the result
// is empty and the newer value stays. Redo swaps the two sides.
std::optional<Action> trackChangeAction (const TrackPropertyChange& change, const AppState& state, Direction direction)
{
    int index = -1;
    const auto* track = trackWithId (state, change.trackId, &index);
    if (track == nullptr)
        return std::nullopt;
    const bool redo = direction == Direction::redo;
    const float expectedFloat = redo ? change.floatBefore : change.floatAfter, newFloat = redo ? change.floatAfter : change.floatBefore;
    const int expectedInt = redo ? change.intBefore : change.intAfter, newInt = redo ? change.intAfter : change.intBefore;
    const auto& expectedText = redo ? change.textBefore : change.textAfter;
    const auto& newText = redo ? change.textAfter : change.textBefore;
    switch (change.kind)
    {
        case TrackProperty::volume:
            // Looser than the 1e-6 used for recording, so a value that picked up a small rounding
            // error since still counts as unchanged.
            if (floatsDiffer (track->volume, expectedFloat, 1.0e-5f))
                return std::nullopt;
            return SetTrackVolumeAction{index, newFloat, undoInfo<SetTrackVolumeAction> ("Set track volume", true)};
        case TrackProperty::pan:
            if (floatsDiffer (track->pan, expectedFloat, 1.0e-5f))
                return std::nullopt;
            return SetTrackPanAction{index, newFloat, undoInfo<SetTrackPanAction> ("Set track pan", true)};
        case TrackProperty::name:
            if (track->name != expectedText)
                return std::nullopt;
            return SetTrackNameAction{index, newText, undoInfo<SetTrackNameAction> ("Rename track", false)};
        case TrackProperty::inputGain:
            if (floatsDiffer (track->audioInputGainDb, expectedFloat, 1.0e-5f))
                return std::nullopt;
            return SetTrackInputGainAction{index, newFloat, undoInfo<SetTrackInputGainAction> ("Set track input gain", true)};
        case TrackProperty::delayOffset:
            if (track->delayOffsetSamples != expectedInt)
                return std::nullopt;
            return SetTrackDelayOffsetAction{index, newInt, undoInfo<SetTrackDelayOffsetAction> ("Set track delay offset", true)};
        case TrackProperty::midiPlaybackOffset:
            if (track->midiPlaybackOffsetMs != expectedInt)
                return std::nullopt;
            return SetTrackMidiPlaybackOffsetAction{index, newInt,
                                                    undoInfo<SetTrackMidiPlaybackOffsetAction> ("Set MIDI playback offset", true)};
        case TrackProperty::color:
            // Both halves have to match, because the action overwrites both.
            if (track->colorIndex != expectedInt || track->customColor != expectedText)
                return std::nullopt;
            return SetTrackColorAction{index, newInt, newText, undoInfo<SetTrackColorAction> ("Set track color", false)};
    }
    return std::nullopt;
}

// Each change is checked against the same unchanged state, not against the outcome of the actions
// before it. That works for a list from diffTrackProperties, which holds at most one change per
// property of a track. One change that no longer fits empties the whole result.
std::optional<std::vector<Action>> trackChangeActions (const std::vector<TrackPropertyChange>& changes, const AppState& state,
                                                       Direction direction)
{
    std::vector<Action> actions;
    for (const auto& c : changes)
    {
        auto a = trackChangeAction (c, state, direction);
        if (!a)
            return std::nullopt;
        actions.push_back (std::move (*a));
    }
    return actions;
}

// Compares by meaning rather than by storage: numbers match across integer and double kinds within
// 1e-9, and the order of an object's properties does not matter. This is looser than the document
// hash, which does follow property order.
bool jsonValuesEqual (const juce::var& a, const juce::var& b)
{
    const auto isNumber = [] (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); };
    if (isNumber (a) && isNumber (b))
        return std::abs ((double)a - (double)b) <= 1.0e-9;
    if (a.isArray() && b.isArray())
    {
        const auto& x = *a.getArray();
        const auto& y = *b.getArray();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i)
            if (!jsonValuesEqual (x[i], y[i]))
                return false;
        return true;
    }
    auto* ox = a.getDynamicObject();
    auto* oy = b.getDynamicObject();
    // Reached by texts, booleans, void values and pairs of different kinds. As JSON text the
    // number 1 and the string "1" still differ, because the string keeps its quotes.
    if (ox == nullptr || oy == nullptr)
        return juce::JSON::toString (a, true, 15) == juce::JSON::toString (b, true, 15);
    if (ox->getProperties().size() != oy->getProperties().size())
        return false;
    for (const auto& p : ox->getProperties())
        if (!jsonValuesEqual (p.value, oy->getProperty (p.name)))
            return false;
    return true;
}

// Carries the step from base to target over to current, one top-level property at a time. With
// base x=1, y=1, target x=2, y=1 and current x=1, y=5 the result is x=2, y=5. If current had x=3,
// both sides would have changed x and there would be no result.
std::optional<ContentState> mergeContentThreeWay (const ContentState& target, const ContentState& base, const ContentState& current)
{
    const auto t = contentStateToVar (target), b = contentStateToVar (base), c = contentStateToVar (current);
    if (!t.isObject() || !b.isObject() || !c.isObject())
        return std::nullopt;
    // The names of all three are joined, so a property that only one of them has is compared too.
    std::set<juce::String> names;
    for (auto* o : {t.getDynamicObject(), b.getDynamicObject(), c.getDynamicObject()})
        for (const auto& p : o->getProperties())
            names.insert (p.name.toString());
    auto result = c.getDynamicObject()->clone();
    for (const auto& name : names)
    {
        // Selection is left as current has it and cannot cause a conflict.
        if (name == "selected")
            continue;
        const juce::Identifier key (name);
        // Target does not touch this property, so whatever current holds stays.
        if (jsonValuesEqual (t.getProperty (key, {}), b.getProperty (key, {})))
            continue;
        // A property counts as a whole, so changes to two different notes of one notes array
        // conflict. A change since base also conflicts when it arrived at the very value target
        // wants.
        if (!jsonValuesEqual (b.getProperty (key, {}), c.getProperty (key, {})))
            return std::nullopt;
        result->setProperty (key, t.getProperty (key, {}));
    }
    return contentStateFromVar (juce::var (result.get()));
}

// Reads expected as a description of the clips the state should hold now: an upsert there means
// the clip is present with that content, a delete means it is absent. Each action in apply is
// tested against that. Actions of other kinds pass through untested.
std::optional<std::vector<Action>> checkContentActions (const std::vector<Action>& apply, const std::vector<Action>& expected,
                                                        const AppState& state)
{
    // The pointers lead into expected, which has to stay unchanged while they are used.
    std::map<juce::int64, const UpsertContentAction*> expectedUpserts;
    std::set<juce::int64> expectedDeletes;
    for (const auto& e : expected)
    {
        if (auto* u = std::get_if<UpsertContentAction> (&e))
            expectedUpserts[u->contentId] = u;
        else if (auto* d = std::get_if<DeleteContentAction> (&e))
            expectedDeletes.insert (d->contentId);
    }
    std::vector<Action> result;
    for (const auto& action : apply)
    {
        if (auto* u = std::get_if<UpsertContentAction> (&action))
        {
            const auto present = state.contents.find (u->contentId);
            if (expectedDeletes.count (u->contentId) > 0)
            {
                // The upsert is meant to bring back a deleted clip. If the id is in use again,
                // writing it would replace a clip that this step knows nothing of.
                if (present != state.contents.end())
                    return std::nullopt;
                result.push_back (action);
                continue;
            }
            const auto base = expectedUpserts.find (u->contentId);
            // Without an expected content there is no base to merge from, and without a present
            // clip nothing to merge into.
            if (base == expectedUpserts.end() || present == state.contents.end())
                return std::nullopt;
            const auto merged = mergeContentThreeWay (contentStateFromVar (u->contentData),
                                                      contentStateFromVar (base->second->contentData), present->second);
            if (!merged)
                return std::nullopt;
            // The merged clip is sent rather than the recorded one, so changes made since to other
            // properties survive.
            result.push_back (upsertOf (*merged));
        }
        else if (auto* d = std::get_if<DeleteContentAction> (&action))
        {
            const auto present = state.contents.find (d->contentId);
            const auto base = expectedUpserts.find (d->contentId);
            // A delete cannot be merged, so the clip must still be just as expected, apart from
            // selection; otherwise later edits would be lost with it.
            if (present == state.contents.end() || base == expectedUpserts.end()
                || !contentsEqualIgnoringSelection (present->second, contentStateFromVar (base->second->contentData)))
                return std::nullopt;
            result.push_back (action);
        }
        else
            result.push_back (action);
    }
    return result;
}

namespace
{
// Writes the earlier values straight into the state, without an action and without checking what
// is there. It serves the replay on a copy, where the values are known to come from the same
// comparison.
void restoreTrackChange (AppState& s, const TrackPropertyChange& c)
{
    for (auto& t : s.tracks)
    {
        if (t.trackId != c.trackId)
            continue;
        switch (c.kind)
        {
            case TrackProperty::volume: t.volume = c.floatBefore; break;
            case TrackProperty::pan: t.pan = c.floatBefore; break;
            case TrackProperty::name: t.name = c.textBefore; break;
            case TrackProperty::inputGain: t.audioInputGainDb = c.floatBefore; break;
            case TrackProperty::delayOffset: t.delayOffsetSamples = c.intBefore; break;
            case TrackProperty::midiPlaybackOffset: t.midiPlaybackOffsetMs = c.intBefore; break;
            case TrackProperty::color:
                t.colorIndex = c.intBefore;
                t.customColor = c.textBefore;
                break;
        }
    }
}

// Whether the inverse turns after back into before. An upsert changes only its
// own clip in the table (and the tracks' clip lists), so when the inverse holds
// nothing else the replay runs on a state that carries just the touched clips:
// the clips left alone are equal already (they are not among the differing ids).
// Copying the whole table for the replay would cost more than everything else.
bool inverseRestores (const PendingSend& inverse, const std::vector<juce::int64>& touched, const AppState& before,
                      const AppState& after)
{
    // all_of is true for an empty list, so an inverse made of track changes alone also takes the
    // cheaper route.
    const bool upsertsOnly = std::all_of (inverse.inverseContentActions.begin(), inverse.inverseContentActions.end(),
                                          [] (const Action& a) { return std::holds_alternative<UpsertContentAction> (a); });
    if (!upsertsOnly)
    {
        // A delete among the actions means replaying on the full state and comparing the whole
        // documents.
        auto s = after;
        for (const auto& a : inverse.inverseContentActions)
            s = reduce (s, a);
        for (const auto& c : inverse.trackChanges)
            restoreTrackChange (s, c);
        return documentsEqual (s, before);
    }

    auto s = after;
    std::unordered_map<juce::int64, ContentState> carried;
    // Clips that exist only in before are not carried over; the replayed upserts have to create
    // them.
    size_t touchedInAfter = 0;
    for (auto id : touched)
        if (const auto found = after.contents.find (id); found != after.contents.end())
        {
            carried.emplace (id, found->second);
            ++touchedInAfter;
        }
    s.contents = std::move (carried);
    for (const auto& a : inverse.inverseContentActions)
        s = reduce (s, a);
    for (const auto& c : inverse.trackChanges)
        restoreTrackChange (s, c);

    // The untouched clips plus the replayed ones must add up to the earlier count. If before has
    // 10 clips and the edit deleted one and changed another, after has 9, one touched clip is
    // carried and two exist after the replay: 9 - 1 + 2 = 10. The tracks are compared here too, so
    // their clip lists have to be restored as well.
    if (!partsBesideClipsEqual (s, before) || after.contents.size() - touchedInAfter + s.contents.size() != before.contents.size())
        return false;
    for (auto id : touched)
    {
        const auto restored = s.contents.find (id);
        const auto wanted = before.contents.find (id);
        // Present on one side only means the replay failed; absent on both sides is a match.
        if ((restored == s.contents.end()) != (wanted == before.contents.end()))
            return false;
        if (restored != s.contents.end() && !contentsEqualIgnoringSelection (restored->second, wanted->second))
            return false;
    }
    return true;
}
} // namespace

// Fills the entry's actions for both directions and its track changes, and sets hasInverse only
// when undoing them is shown to restore before.
void captureInverse (PendingSend& entry, const AppState& before, const AppState& after)
{
    // One comparison of the two clip tables serves both directions.
    const auto touched = differingClipIds (before, after);
    // The inverse aims at before and starts from after; the forward list swaps the two.
    entry.inverseContentActions = restoreActionsFor (touched, before, after);
    entry.forwardContentActions = restoreActionsFor (touched, after, before);
    entry.trackChanges = diffTrackProperties (before, after);
    // Empty lists mean either that nothing changed or that the change is of a kind these records
    // cannot hold, such as a project setting or an added track. Only the first leaves hasInverse
    // true.
    if (entry.inverseContentActions.empty() && entry.forwardContentActions.empty() && entry.trackChanges.empty())
    {
        // No clip differs, so the clip tables are equal already.
        entry.hasInverse = partsBesideClipsEqual (before, after);
        return;
    }
    // Has to come after the lists are filled, because the replay reads them from the entry. A step
    // that renames one track and adds another records the rename, but the replay still has the
    // extra track, so hasInverse becomes false.
    entry.hasInverse = inverseRestores (entry, touched, before, after);
}
} // namespace VirodadCollab
