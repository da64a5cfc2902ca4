#include "store/json/ReferenceRepair.h"

#include "store/reducer/TrackRouting.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
using Id = juce::int64;

// The first id from next on that is positive and unused; wraps instead of overflowing.
Id freshId (const std::unordered_set<Id>& used, Id next)
{
    for (auto id = std::max<Id> (next, 1);; id = id == std::numeric_limits<Id>::max() ? 1 : id + 1)
        if (used.count (id) == 0)
            return id;
}

void repairTrackIds (AppState& state)
{
    std::unordered_set<Id> used;
    for (auto& track : state.tracks)
    {
        if (track.trackId <= 0 || used.count (track.trackId) != 0)
            track.trackId = freshId (used, state.nextTrackId);
        used.insert (track.trackId);
        if (track.trackId >= state.nextTrackId)
            state.nextTrackId = track.trackId == std::numeric_limits<Id>::max() ? track.trackId : track.trackId + 1;
    }
}

void repairClipOwners (AppState& state)
{
    const auto trackCount = (int)state.tracks.size();
    const auto ownsItself = [&state, trackCount] (const ContentState& clip)
    {
        if (clip.trackIndex < 0 || clip.trackIndex >= trackCount)
            return false;
        const auto& listed = state.tracks[(size_t)clip.trackIndex].contentIds;
        return std::find (listed.begin(), listed.end(), clip.id) != listed.end();
    };

    std::unordered_set<Id> placed;
    for (int index = 0; index < trackCount; ++index)
    {
        auto& ids = state.tracks[(size_t)index].contentIds;
        std::vector<Id> kept;
        for (const auto id : ids)
        {
            const auto found = state.contents.find (id);
            if (found == state.contents.end() || placed.count (id) != 0)
                continue;
            auto& clip = found->second;
            if (clip.trackIndex != index && ownsItself (clip))
                continue; // its own track lists it too
            clip.trackIndex = index;
            placed.insert (id);
            kept.push_back (id);
        }
        ids = std::move (kept);
    }

    // In id order, so that a document always reads the same way.
    std::map<Id, ContentState*> unplaced;
    for (auto& [id, clip] : state.contents)
        if (placed.count (id) == 0)
            unplaced.emplace (id, &clip);

    for (const auto& [id, clip] : unplaced)
    {
        if (clip->trackIndex >= 0 && clip->trackIndex < trackCount)
            state.tracks[(size_t)clip->trackIndex].contentIds.push_back (id);
        else
            state.contents.erase (id);
    }
}

bool sourceChainCycles (const ContentMap& contents, Id start)
{
    std::unordered_set<Id> visited;
    for (auto current = start;;)
    {
        if (!visited.insert (current).second)
            return true;
        const auto found = contents.find (current);
        if (found == contents.end())
            return false;
        const auto next = found->second.resolvedSourceId();
        if (next == current || next == 0)
            return false;
        current = next;
    }
}

void repairAliasSources (AppState& state)
{
    std::map<Id, ContentState*> byId;
    for (auto& [id, clip] : state.contents)
        byId.emplace (id, &clip);

    const auto makeOrdinary = [] (ContentState& clip) { clip.sourceContentId = clip.id; };

    for (const auto& [id, clip] : byId)
    {
        const auto source = state.contents.find (clip->resolvedSourceId());
        if (source == state.contents.end() || source->second.type != clip->type)
            makeOrdinary (*clip);
    }

    for (const auto& [id, clip] : byId)
        if (id != 0 && sourceChainCycles (state.contents, id))
            makeOrdinary (*clip);
}

// Sends the entries the test picks to the master bus; a master route that
// then appears twice keeps its first level.
template <typename Broken>
void rerouteToMaster (TrackState& track, Broken&& isBroken)
{
    auto& targets = track.effectOutputBusTargets;
    auto& levels = track.effectOutputBusSendLevels;
    levels.resize (targets.size(), 1.0f);

    std::vector<Id> keptTargets;
    std::vector<float> keptLevels;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto target = isBroken (targets[i]) ? masterBusTargetId : targets[i];
        if (std::find (keptTargets.begin(), keptTargets.end(), target) != keptTargets.end())
            continue;
        keptTargets.push_back (target);
        keptLevels.push_back (levels[i]);
    }
    targets = std::move (keptTargets);
    levels = std::move (keptLevels);
}

void repairRoutes (AppState& state)
{
    std::unordered_set<Id> trackIds;
    for (const auto& track : state.tracks)
        trackIds.insert (track.trackId);

    for (size_t index = 0; index < state.tracks.size(); ++index)
    {
        // One route at a time, so that breaking one edge of a cycle keeps its others.
        for (bool rerouted = true; rerouted;)
        {
            rerouted = false;
            auto& track = state.tracks[index];
            for (const auto target : track.effectOutputBusTargets)
            {
                if (target <= 0 || (target != track.trackId && trackIds.count (target) != 0 &&
                                    !routeWouldCycle (state, (int)index, target)))
                    continue;
                rerouteToMaster (track, [target] (Id id) { return id == target; });
                rerouted = true;
                break;
            }
        }
    }
}
} // namespace

void repairReferences (AppState& state)
{
    repairTrackIds (state);
    repairClipOwners (state);
    repairAliasSources (state);
    repairRoutes (state);
}
} // namespace VirodadStore
