/*
 * Collects the indices of the tracks that a track's devices send to. collectTrackOutputTargets
 * walks the stored device state in a fixed order and passes the ids it finds to
 * OutputTargetCollector::add, which turns them into indices. Unknown ids, the track itself and
 * repeats are dropped there, so several devices may name the same target.
 */
#include "arrangement/presenter/TrackOutputTargets.h"

#include <algorithm>

namespace Virodad::Arrangement
{
void OutputTargetCollector::add (int64_t trackId)
{
    const auto found = indexById.find (trackId);
    if (found == indexById.end() || found->second == ownIndex)
        return;
    // A linear search keeps the order of discovery: ids that map to indices 4, 2 and 4 again leave
    // 4, 2.
    if (std::find (targets.begin(), targets.end(), found->second) == targets.end())
        targets.push_back (found->second);
}

namespace
{
void addIdList (const juce::var& list, OutputTargetCollector& c)
{
    // A value that is not an array yields null here and adds nothing, so incomplete state needs no
    // check by the caller. An entry of -1, or one that gives no id, is skipped alone and the rest
    // of the list still counts.
    if (const auto* ids = list.getArray())
        for (const auto& id : *ids)
            if (const auto value = routeTargetId (id); value && *value != -1)
                c.add ((int64_t) *value);
}

// An array of id lists, or an object whose every property is one.
void addListOfLists (const juce::var& value, OutputTargetCollector& c)
{
    if (const auto* entries = value.getArray())
    {
        for (const auto& entry : *entries)
            addIdList (entry, c);
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            addIdList (property.value, c);
    }
}
} // namespace

void collectTrackOutputTargets (const VirodadStore::TrackState& track, OutputTargetCollector& c)
{
    if (track.beatsEngineState.isObject())
        if (const auto* drums = track.beatsEngineState[RoutingKeys::drumOutputTargets()].getArray())
            for (const auto& entry : *drums)
                addIdList (entry, c);

    if (track.internalInstrumentState.isObject())
    {
        addListOfLists (track.internalInstrumentState[RoutingKeys::voiceOutputTargets()], c);
        addListOfLists (track.internalInstrumentState[RoutingKeys::groupOutputTargets()], c);
    }

    for (const auto& aux : track.instrumentAuxOutputTargets)
        for (auto id : aux)
            c.add (id);

    for (const auto& slot : track.effects)
    {
        // The outputs are read only from internal slots with this plugin id and an object as
        // state.
        if (! slot.isInternal || slot.internalPluginId != "audio_router" || ! slot.internalState.isObject())
            continue;
        if (const auto* outputs = slot.internalState[RoutingKeys::outputs()].getArray())
            for (const auto& output : *outputs)
            {
                if (! output.isObject())
                    continue;
                // An output without the enabled property counts as on; only an explicit false
                // value turns it off.
                const bool on = output.hasProperty (RoutingKeys::enabled()) ? (bool) output[RoutingKeys::enabled()] : true;
                const auto id = routeTargetId (output[RoutingKeys::targetId()]);
                if (on && id && *id > 0)
                    c.add (*id);
            }
    }
}
} // namespace Virodad::Arrangement
