#include "store/json/ReferenceRepair.h"

#include "store/EntityIds.h"
#include "store/StateInvariants.h"
#include "store/reducer/TrackRouting.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
using Id = juce::int64;

// A new id from the counter; once the counter is exhausted, the lowest free id.
template <typename Used> Id freshId (Id& counter, Used&& isUsed)
{
    while (const auto id = takeCounterId (counter))
        if (!isUsed (*id))
            return *id;

    Id id = 1;
    while (isUsed (id))
        ++id;
    return id;
}

// A track's position in the list is its index: the engine slot, the mixer's
// and the controllers' key. A document whose "index" fields disagree (written
// by hand or by another program) keeps its list order.
void repairTrackPositions (AppState& state)
{
    for (size_t position = 0; position < state.tracks.size(); ++position)
        state.tracks[position].index = (int)position;
}

void repairTrackIds (AppState& state)
{
    std::unordered_set<Id> used;
    const auto isUsed = [&used] (Id id) { return used.count (id) != 0; };
    for (auto& track : state.tracks)
    {
        if (track.trackId <= 0 || isUsed (track.trackId))
            track.trackId = freshId (state.nextTrackId, isUsed);
        used.insert (track.trackId);
        state.nextTrackId = std::max (state.nextTrackId, idCounterAfter (track.trackId));
    }
}

// A clip keyed by 0 or less moves to a fresh id, and what named it by the old one follows.
void repairClipIds (AppState& state)
{
    std::vector<Id> unusable;
    for (const auto& [id, clip] : state.contents)
        if (id <= 0)
            unusable.push_back (id);
    std::sort (unusable.begin(), unusable.end());

    const auto isUsed = [&state] (Id id) { return state.contents.count (id) != 0; };
    for (const auto old : unusable)
    {
        auto node = state.contents.extract (old);
        const auto id = freshId (state.nextContentId, isUsed);
        node.key() = id;
        node.mapped().id = id;
        state.contents.insert (std::move (node));

        for (auto& track : state.tracks)
            std::replace (track.contentIds.begin(), track.contentIds.end(), old, id);
        if (old == 0)
            continue; // a source or loop owner of 0 names no clip
        for (auto& [otherId, clip] : state.contents)
            if (clip.sourceContentId == old)
                clip.sourceContentId = id;
        if (state.project.loopOwnerContentId == old)
            state.project.loopOwnerContentId = id;
    }

    for (const auto& [id, clip] : state.contents)
        state.nextContentId = std::max (state.nextContentId, idCounterAfter (id));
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
        if (id != 0 && aliasSourceChainCycles (state.contents, id))
            makeOrdinary (*clip);
}

// The root of a clip's source chain; chains are acyclic once sources are repaired.
const ContentState& rootSourceOf (const AppState& state, const ContentState& clip)
{
    const ContentState* at = &clip;
    for (size_t steps = 0; steps <= state.contents.size(); ++steps)
    {
        const auto next = state.contents.find (at->resolvedSourceId());
        if (next == state.contents.end() || &next->second == at)
            break;
        at = &next->second;
    }
    return *at;
}

// A file may store an alias's shared data only with its source: the alias
// takes what it does not carry itself, so it plays and draws from the start.
void fillAliasContent (AppState& state)
{
    std::vector<std::pair<Id, const ContentState*>> fills;
    for (const auto& [id, clip] : state.contents)
    {
        const auto& root = rootSourceOf (state, clip);
        if (&root != &clip)
            fills.emplace_back (id, &root);
    }
    std::map<Id, ContentState> sources;
    for (const auto& [id, root] : fills)
        sources.emplace (id, *root);
    for (const auto& [id, source] : sources)
    {
        auto& clip = state.contents.at (id);
        if (clip.type == ContentState::Type::Notes && !clip.notesData.isArray())
            clip.notesData = source.notesData;
        if (clip.clipAutomationData.isVoid())
            clip.clipAutomationData = source.clipAutomationData;
        if (clip.type == ContentState::Type::Beats && clip.beatsGridData.isEmpty())
        {
            clip.beatsGridData = source.beatsGridData;
            clip.beatsVelocityData = source.beatsVelocityData;
            clip.beatsPanData = source.beatsPanData;
            clip.beatsNumSteps = source.beatsNumSteps;
        }
    }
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
                rerouteTargetsToMaster (track, [target] (Id id) { return id == target; });
                rerouted = true;
                break;
            }
        }
    }
}
} // namespace

void repairReferences (AppState& state)
{
    repairTrackPositions (state);
    repairTrackIds (state);
    repairClipIds (state);
    repairClipOwners (state);
    repairAliasSources (state);
    fillAliasContent (state);
    repairRoutes (state);
}
} // namespace VirodadStore
