#include "store/reducer/TrackRouting.h"

#include <algorithm>
#include <unordered_set>

namespace VirodadStore
{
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

void rerouteRemovedTargetsToMaster (std::vector<TrackState>& tracks, const std::vector<juce::int64>& removedTrackIds)
{
    const auto isRemoved = [&] (juce::int64 id)
    { return id != masterBusTargetId && id != noOutputTargetId
             && std::find (removedTrackIds.begin(), removedTrackIds.end(), id) != removedTrackIds.end(); };

    for (auto& track : tracks)
    {
        auto& targets = track.effectOutputBusTargets;
        if (std::none_of (targets.begin(), targets.end(), isRemoved))
            continue;

        auto& levels = track.effectOutputBusSendLevels;
        levels.resize (targets.size(), 1.0f);

        std::vector<juce::int64> keptTargets;
        std::vector<float> keptLevels;
        for (std::size_t i = 0; i < targets.size(); ++i)
        {
            const auto target = isRemoved (targets[i]) ? masterBusTargetId : targets[i];
            if (std::find (keptTargets.begin(), keptTargets.end(), target) != keptTargets.end())
                continue;
            keptTargets.push_back (target);
            keptLevels.push_back (levels[i]);
        }
        targets = std::move (keptTargets);
        levels = std::move (keptLevels);
    }
}
} // namespace VirodadStore
