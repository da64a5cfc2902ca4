/*
 * Renames, lists and clears automation lanes whose ids carry an effect slot number, so that a lane
 * still belongs to its effect after the slots change. The public shift and move methods choose an
 * id prefix and pass it to one of three renumber methods, which build a function that turns a list
 * of lane ids into an ordered list of renames. That function runs once on the ids of the track or
 * master and once on the ids of each notes clip. Current ids are read from the engine, but edits
 * go out as labelled store actions. The order of the renames matters, because a target id may
 * still be held by a lane that has not moved yet.
 */
#include "sync/EffectAutomationLaneKeeper.h"

#include "store/json/AutomationLaneJson.h"

#include <algorithm>
#include <set>

namespace VirodadStore
{
namespace
{
// Stands in for the prefix and slot number while a moved lane is parked. It begins with none of
// the effect prefixes, so parseSlotIndex gives -1 for a parked id.
const juce::String tempPrefix ("__move_temp__");

// The master is -1; tracks are 0..127.
bool namesTrackOrMaster (int trackIndex)
{
    return trackIndex >= -1 && trackIndex <= 127;
}

juce::String prefixFor (int trackIndex)
{
    return trackIndex < 0 ? "master_effect:" : "effect:";
}

// Keeps the colon in front of the parameter part, so prefix + slot + rest is a complete id:
// "effect:3:gain" gives ":gain", and slot 5 then makes "effect:5:gain".
juce::String restOf (const juce::String& prefix, const juce::String& id)
{
    return id.substring (prefix.length()).fromFirstOccurrenceOf (":", true, false);
}

// Takes the action by value because the label is written into its undo info before it is
// dispatched.
void dispatchLabelled (StateStore& store, Action action, const juce::String& label)
{
    getActionUndoInfo (action) = makeActionUndoInfo (label, true, false);
    store.dispatch (action);
}

// Applies one rename to parsed clip lanes; a lane already holding the new id
// takes over the old lane's points and switch.
void renameClipLane (std::vector<AutomationLane>& lanes, const juce::String& from, const juce::String& to)
{
    auto old =
        std::find_if (lanes.begin(), lanes.end(), [&] (const AutomationLane& l) { return l.parameterId == from; });
    if (old == lanes.end())
        return;
    auto existing = std::find_if (lanes.begin(), lanes.end(),
                                  [&] (const AutomationLane& l) { return &l != &*old && l.parameterId == to; });
    if (existing == lanes.end())
    {
        old->parameterId = to;
        return;
    }
    // The points are copied before the erase, which invalidates both iterators. Keeping one lane
    // avoids two lanes with the same id in the clip.
    existing->points = old->points;
    existing->enabled = old->enabled;
    lanes.erase (old);
}
} // namespace

EffectAutomationLaneKeeper::EffectAutomationLaneKeeper (HostAudioProcessor& e, StateStore& s) : engine (e), store (s) {}

// With prefix "effect:", the id "effect:12:gain" leaves "12:gain" and yields 12. Another prefix,
// no second colon, or nothing before that colon yields -1, which the renumber methods treat as no
// slot.
int EffectAutomationLaneKeeper::parseSlotIndex (const juce::String& prefix, const juce::String& id)
{
    if (!id.startsWith (prefix))
        return -1;
    const auto rest = id.substring (prefix.length());
    const int colon = rest.indexOfChar (':');
    if (colon <= 0)
        return -1;
    return rest.substring (0, colon).getIntValue();
}

std::vector<juce::String> EffectAutomationLaneKeeper::laneIds (int trackIndex) const
{
    std::vector<juce::String> ids;
    if (!namesTrackOrMaster (trackIndex))
        return ids;
    if (trackIndex < 0)
    {
        // The engine's master lanes are kept on the message thread, where this runs.
        for (const auto& lane : engine.masterAutomationLanes)
            ids.push_back (lane.parameterId);
        return ids;
    }
    if (auto* t = engine.getTrack (trackIndex))
    {
        // The lock covers only the copying of the ids. Callers work on the copy, so the store
        // dispatches that follow run without it.
        const juce::SpinLock::ScopedLockType sl (t->lanesLock);
        for (const auto& lane : t->automationLanes)
            ids.push_back (lane.parameterId);
    }
    return ids;
}

// Notes clips without lanes are listed too, with an empty id list, and renumber skips them.
// Sorting by clip id makes the order of the dispatched edits independent of the order of the
// engine's clip list.
std::vector<std::pair<juce::int64, std::vector<juce::String>>>
EffectAutomationLaneKeeper::clipLaneIds (int trackIndex) const
{
    std::vector<std::pair<juce::int64, std::vector<juce::String>>> out;
    auto* t = engine.getTrack (trackIndex);
    if (t == nullptr)
        return out;
    for (auto* clip : t->contents)
        if (clip != nullptr && clip->type == TrackContent::notesKind)
        {
            std::vector<juce::String> ids;
            for (const auto& lane : clip->clipAutomationLanes)
                ids.push_back (lane.parameterId);
            out.emplace_back (clip->uniqueId, std::move (ids));
        }
    std::sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Lanes without points are left out, so the result lists only automation that would really be
// lost. Without a describeParameter callback the raw id serves as display name.
std::vector<EffectAutomationLaneKeeper::LaneRef>
EffectAutomationLaneKeeper::collectLanes (int trackIndex,
                                          const std::function<bool (const AutomationLane&)>& predicate) const
{
    std::vector<LaneRef> out;
    auto describe = [this, trackIndex] (const juce::String& id)
    { return describeParameter ? describeParameter (trackIndex, id) : id; };

    if (!namesTrackOrMaster (trackIndex))
        return out;
    if (trackIndex < 0)
    {
        for (const auto& lane : engine.masterAutomationLanes)
            if (!lane.points.empty() && predicate (lane))
                out.push_back ({lane.parameterId, describe (lane.parameterId), (juce::int64)lane.points.size(), 0, {}});
        return out;
    }

    auto* t = engine.getTrack (trackIndex);
    if (t == nullptr)
        return out;
    {
        // The predicate and describeParameter are called with this lock held. A juce::SpinLock is
        // not re-entrant, so neither may take lanesLock itself, for instance through laneIds.
        const juce::SpinLock::ScopedLockType sl (t->lanesLock);
        for (const auto& lane : t->automationLanes)
            if (!lane.points.empty() && predicate (lane))
                out.push_back ({lane.parameterId, describe (lane.parameterId), (juce::int64)lane.points.size(), 0, {}});
    }
    for (auto* clip : t->contents)
        if (clip != nullptr && clip->type == TrackContent::notesKind)
            for (const auto& lane : clip->clipAutomationLanes)
                if (!lane.points.empty() && predicate (lane))
                    out.push_back ({lane.parameterId, describe (lane.parameterId), (juce::int64)lane.points.size(),
                                    clip->uniqueId, clip->name});
    return out;
}

// Gives one line for each lane, such as "  - Track: Gain (1 point)" or "  - Clip "Intro": Cutoff
// (3 points)", and an empty string for an empty list.
juce::String EffectAutomationLaneKeeper::describeLanes (const std::vector<LaneRef>& lanes)
{
    juce::String text;
    for (const auto& l : lanes)
    {
        text << "  - ";
        if (l.contentId != 0)
            text << "Clip \"" << l.clipName << "\": ";
        else
            text << (l.parameterId.startsWith ("master_effect:") ? "Master: " : "Track: ");
        text << l.displayName << " (" << juce::String (l.pointCount) << (l.pointCount == 1 ? " point" : " points")
             << ")\n";
    }
    return text;
}

// Track and master lanes are cleared one by one by id. Clip lanes only have their clip noted here,
// and clipPredicate then decides which lanes of that clip go, including matching ones without
// points that collectLanes did not list.
void EffectAutomationLaneKeeper::clearLanes (int trackIndex, const std::vector<LaneRef>& lanes,
                                             const std::function<bool (const AutomationLane&)>& clipPredicate)
{
    // A set, so that three listed lanes of one clip lead to a single edit of that clip.
    std::set<juce::int64> clips;
    for (const auto& l : lanes)
    {
        if (l.contentId != 0)
        {
            clips.insert (l.contentId);
            continue;
        }
        dispatchLabelled (store, ClearAutomationLaneAction{trackIndex, l.parameterId, {}}, "Clear automation lane");
        dispatchLabelled (store, SetAutomationLaneEnabledAction{trackIndex, l.parameterId, false, {}},
                          "Toggle automation lane");
    }
    for (auto id : clips)
    {
        // Looked up afresh for each clip, since the dispatch of the previous round may have
        // changed the state. A clip the store no longer holds is skipped.
        const auto& contents = store.getState().contents;
        const auto it = contents.find (id);
        if (it == contents.end())
            continue;
        auto parsed = automationLanesFromVar (it->second.clipAutomationData);
        parsed.erase (std::remove_if (parsed.begin(), parsed.end(), clipPredicate), parsed.end());
        dispatchLabelled (store, SetContentClipAutomationAction{id, automationLanesToVar (parsed), {}},
                          "Edit clip automation");
    }
}

// Track lanes are renamed with one action for each pair. A clip's lanes are stored as one value,
// so its pairs are applied in sequence to a parsed copy and sent as one action.
void EffectAutomationLaneKeeper::renumber (int trackIndex, const PairMaker& pairsFor)
{
    for (const auto& r : pairsFor (laneIds (trackIndex)))
        dispatchLabelled (store, RenameAutomationLaneAction{trackIndex, r.from, r.to, {}}, "Rename automation lane");
    if (trackIndex < 0)
        return; // the master has no clips

    for (const auto& [clipId, ids] : clipLaneIds (trackIndex))
    {
        // Made from this clip's own ids, as a clip may automate other slots than its track does.
        // No pairs means no action, which keeps untouched clips out of the undo history.
        const auto pairs = pairsFor (ids);
        if (pairs.empty())
            continue;
        const auto it = store.getState().contents.find (clipId);
        if (it == store.getState().contents.end())
            continue;
        auto parsed = automationLanesFromVar (it->second.clipAutomationData);
        for (const auto& p : pairs)
            renameClipLane (parsed, p.from, p.to);
        dispatchLabelled (store, SetContentClipAutomationAction{clipId, automationLanesToVar (parsed), {}},
                          "Edit clip automation");
    }
}

void EffectAutomationLaneKeeper::renumberAfterInsert (int trackIndex, int firstSlot, int count,
                                                      const juce::String& prefix)
{
    if (count <= 0 || firstSlot < 0)
        return;
    auto pairsFor = [&] (const std::vector<juce::String>& ids)
    {
        std::vector<Rename> pairs;
        for (const auto& id : ids)
            if (const int slot = parseSlotIndex (prefix, id); slot >= firstSlot)
                pairs.push_back ({slot, id, prefix + juce::String (slot + count) + restOf (prefix, id)});
        // The highest slot goes first. Inserting 2 slots at 1 renames 3 to 5, then 2 to 4, then 1
        // to 3; starting with 1 would land on the lane still named 3.
        std::stable_sort (pairs.begin(), pairs.end(),
                          [] (const Rename& a, const Rename& b) { return a.slot > b.slot; });
        return pairs;
    };
    renumber (trackIndex, pairsFor);
}

void EffectAutomationLaneKeeper::renumberAfterRemove (int trackIndex, int removedSlot, const juce::String& prefix)
{
    auto pairsFor = [&] (const std::vector<juce::String>& ids)
    {
        std::vector<Rename> pairs;
        for (const auto& id : ids)
            if (const int slot = parseSlotIndex (prefix, id); slot > removedSlot)
                pairs.push_back ({slot, id, prefix + juce::String (slot - 1) + restOf (prefix, id)});
        // The lowest slot goes first, each into the number just freed: after removing slot 1, 2
        // becomes 1 and then 3 becomes 2.
        std::stable_sort (pairs.begin(), pairs.end(),
                          [] (const Rename& a, const Rename& b) { return a.slot < b.slot; });
        return pairs;
    };
    renumber (trackIndex, pairsFor);
}

void EffectAutomationLaneKeeper::renumberAfterMove (int trackIndex, int from, int to, const juce::String& prefix)
{
    if (from == to || from < 0 || to < 0)
        return;
    // The target is a gap counted before the effect is taken out, so moving down loses one: from 1
    // to 4 ends at slot 3, and from 1 to 2 changes nothing.
    const int finalSlot = from < to ? to - 1 : to;
    if (finalSlot == from)
        return;
    // These are the slots the effect passes, which each shift by one towards its old place. From 1
    // to 4 gives 2..3, moving down by one; from 3 to 1 gives 1..2, moving up by one.
    const bool down = from < finalSlot;
    const int lo = down ? from + 1 : finalSlot;
    const int hi = down ? finalSlot : from - 1;

    auto pairsFor = [&] (const std::vector<juce::String>& ids)
    {
        // Three phases: park the moved lanes under the temporary prefix, shift the passed ones
        // into the freed number, then give the parked ones their final slot. Without parking, the
        // moved lane would collide with the lane still at its destination.
        std::vector<Rename> toTemp, shifted, fromTemp;
        for (const auto& id : ids)
        {
            const int slot = parseSlotIndex (prefix, id);
            const auto rest = restOf (prefix, id);
            if (slot == from)
            {
                toTemp.push_back ({slot, id, tempPrefix + rest});
                fromTemp.push_back ({slot, tempPrefix + rest, prefix + juce::String (finalSlot) + rest});
            }
            else if (slot >= lo && slot <= hi)
            {
                shifted.push_back ({slot, id, prefix + juce::String (down ? slot - 1 : slot + 1) + rest});
            }
        }
        // The slot next to the freed one goes first, so each rename finds its target number
        // vacated by the one before.
        std::stable_sort (shifted.begin(), shifted.end(),
                          [down] (const Rename& a, const Rename& b)
                          { return down ? a.slot < b.slot : a.slot > b.slot; });
        std::vector<Rename> all (toTemp);
        all.insert (all.end(), shifted.begin(), shifted.end());
        all.insert (all.end(), fromTemp.begin(), fromTemp.end());
        return all;
    };
    renumber (trackIndex, pairsFor);
}

void EffectAutomationLaneKeeper::shiftEffectLanesOnInsert (int t, int first, int count)
{
    renumberAfterInsert (t, first, count, prefixFor (t));
}
void EffectAutomationLaneKeeper::moveEffectLanes (int t, int from, int to)
{
    renumberAfterMove (t, from, to, prefixFor (t));
}
void EffectAutomationLaneKeeper::shiftEffectLanesOnRemove (int t, int removed)
{
    renumberAfterRemove (t, removed, prefixFor (t));
}
// The master is ignored for this prefix, since renumber would otherwise treat a negative index as
// the master's lanes.
void EffectAutomationLaneKeeper::shiftMidiEffectLanesOnInsert (int t, int first, int count)
{
    if (t >= 0)
        renumberAfterInsert (t, first, count, "midi_effect:");
}
void EffectAutomationLaneKeeper::moveMidiEffectLanes (int t, int from, int to)
{
    if (t >= 0)
        renumberAfterMove (t, from, to, "midi_effect:");
}
void EffectAutomationLaneKeeper::shiftMidiEffectLanesOnRemove (int t, int removed)
{
    if (t >= 0)
        renumberAfterRemove (t, removed, "midi_effect:");
}
} // namespace VirodadStore
