/*
 * Edits which outputs a track feeds and at what level, using two parallel lists: entry i of the
 * levels belongs to entry i of the targets. The cases check the track index first and, when a
 * target is set or added, whether the signal would loop back; a refused action returns the state
 * as it came. Rerouting after a loss instead changes the given tracks in place.
 */
#include "store/reducer/TrackRouting.h"

#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
bool isRouted (const TrackState& track, juce::int64 targetId)
{
    const auto& targets = track.effectOutputBusTargets;
    return std::find (targets.begin(), targets.end(), targetId) != targets.end();
}

// Gives the list size when the target is absent, so callers check isRouted before using it as an
// index.
std::size_t firstPosition (const TrackState& track, juce::int64 targetId)
{
    const auto& targets = track.effectOutputBusTargets;
    return (std::size_t) (std::find (targets.begin(), targets.end(), targetId) - targets.begin());
}

void routeOnlyTo (TrackState& track, juce::int64 targetId)
{
    track.effectOutputBusTargets = {targetId};
    track.effectOutputBusSendLevels = {1.0f};
}

void padLevels (TrackState& track)
{
    auto& levels = track.effectOutputBusSendLevels;
    if (levels.size() < track.effectOutputBusTargets.size())
        levels.resize (track.effectOutputBusTargets.size(), 1.0f);
}
} // namespace

// Walks the routes onward from the target with a stack, looking for the track's own id. If track 1
// feeds track 2, sending 2 to 1 starts at 1, reaches 2 and returns true. The index must already be
// valid, which the callers test first.
bool routeWouldCycle (const AppState& state, int trackIndex, juce::int64 targetId)
{
    const auto ownId = state.tracks[(std::size_t)trackIndex].trackId;
    std::vector<juce::int64> pending{targetId};
    std::unordered_set<juce::int64> visited;

    while (!pending.empty())
    {
        const auto id = pending.back();
        pending.pop_back();
        if (id == ownId)
            return true;
        // Master and no output lead nowhere, and an id seen before is not expanded again, so the
        // walk ends even where paths meet or already loop.
        if (id == masterBusTargetId || id == noOutputTargetId || !visited.insert (id).second)
            continue;

        const auto index = state.findTrackIndex (id);
        if (index < 0)
            continue;
        const auto& targets = state.tracks[(std::size_t)index].effectOutputBusTargets;
        pending.insert (pending.end(), targets.begin(), targets.end());
    }
    return false;
}

void rerouteTargetsToMaster (TrackState& track, const std::function<bool (juce::int64)>& isBroken)
{
    auto& targets = track.effectOutputBusTargets;
    if (std::none_of (targets.begin(), targets.end(), isBroken))
        return;

    auto& levels = track.effectOutputBusSendLevels;
    // Both lists get the same length here, so levels[i] exists for each target in the loop.
    levels.resize (targets.size(), 1.0f);

    std::vector<juce::int64> keptTargets;
    std::vector<float> keptLevels;
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        // With 5 broken, targets 5, 0, 7 at levels 0.5, 0.8, 1.0 become 0, 7 at 0.5, 1.0: the
        // master route made from 5 comes first and its level wins.
        const auto target = isBroken (targets[i]) ? masterBusTargetId : targets[i];
        if (std::find (keptTargets.begin(), keptTargets.end(), target) != keptTargets.end())
            continue;
        keptTargets.push_back (target);
        keptLevels.push_back (levels[i]);
    }
    targets = std::move (keptTargets);
    levels = std::move (keptLevels);
}

void rerouteRemovedTargetsToMaster (std::vector<TrackState>& tracks, const std::vector<juce::int64>& removedTrackIds)
{
    const auto isRemoved = [&] (juce::int64 id)
    {
        // The two reserved ids never count as removed tracks, even if the list holds them.
        return id != masterBusTargetId && id != noOutputTargetId &&
               std::find (removedTrackIds.begin(), removedTrackIds.end(), id) != removedTrackIds.end();
    };

    for (auto& track : tracks)
        rerouteTargetsToMaster (track, isRemoved);
}

AppState setEffectOutputBus (const AppState& state, const SetEffectOutputBusAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex) ||
        routeWouldCycle (state, action.trackIndex, action.targetTrackId))
        return state;
    return editTrack (state, action.trackIndex, [&] (TrackState& t) { routeOnlyTo (t, action.targetTrackId); });
}

AppState addEffectOutputBusTarget (const AppState& state, const AddEffectOutputBusTargetAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex) ||
        routeWouldCycle (state, action.trackIndex, action.targetTrackId))
        return state;

    auto track = state.tracks[(std::size_t)action.trackIndex];
    track.effectOutputBusSendLevels.resize (track.effectOutputBusTargets.size(), 1.0f);
    if (isRouted (track, action.targetTrackId))
        return state;

    // No output excludes other targets, so it replaces the whole list, and a target added later
    // drives it out again.
    if (action.targetTrackId == noOutputTargetId)
    {
        routeOnlyTo (track, noOutputTargetId);
    }
    else
    {
        auto& targets = track.effectOutputBusTargets;
        auto& levels = track.effectOutputBusSendLevels;
        // Runs backwards so that an erase does not shift entries still to be looked at.
        for (std::size_t i = targets.size(); i-- > 0;)
            if (targets[i] == noOutputTargetId)
            {
                targets.erase (targets.begin() + (std::ptrdiff_t)i);
                levels.erase (levels.begin() + (std::ptrdiff_t)i);
            }
        targets.push_back (action.targetTrackId);
        levels.push_back (1.0f);
    }
    return withTrack (state, action.trackIndex, std::move (track));
}

AppState removeEffectOutputBusTarget (const AppState& state, const RemoveEffectOutputBusTargetAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex))
        return state;

    auto track = state.tracks[(std::size_t)action.trackIndex];
    padLevels (track);
    if (!isRouted (track, action.targetTrackId))
        return state;

    auto& targets = track.effectOutputBusTargets;
    auto& levels = track.effectOutputBusSendLevels;
    // The level goes first, since its position is looked up through the target that the next line
    // removes.
    levels.erase (levels.begin() + (std::ptrdiff_t)firstPosition (track, action.targetTrackId));
    targets.erase (std::remove (targets.begin(), targets.end(), action.targetTrackId), targets.end());
    // Dropping the last target falls back to the master at level 1.0.
    if (targets.empty())
        routeOnlyTo (track, masterBusTargetId);
    else if (levels.size() > targets.size())
        levels.resize (targets.size());
    return withTrack (state, action.trackIndex, std::move (track));
}

AppState setEffectOutputBusTargetLevel (const AppState& state, const SetEffectOutputBusTargetLevelAction& action)
{
    if (!isValidTrackIndex (state, action.trackIndex))
        return state;

    auto track = state.tracks[(std::size_t)action.trackIndex];
    // An empty list is read as a route to the master, so that level can be set; for another target
    // the original state is returned.
    if (track.effectOutputBusTargets.empty())
        track.effectOutputBusTargets = {masterBusTargetId};
    padLevels (track);
    if (!isRouted (track, action.targetTrackId))
        return state;

    track.effectOutputBusSendLevels[firstPosition (track, action.targetTrackId)] =
        clampToRange (action.level, 0.0f, 1.0f);
    return withTrack (state, action.trackIndex, std::move (track));
}
} // namespace VirodadStore
