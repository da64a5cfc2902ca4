/*
 * Gives a duplicated track an identity apart from its source, in two steps. First a free name is
 * found by testing suffixed candidates against the names of the tracks in the state. Once the copy
 * holds its new id, uid and name, its inner references are rewritten in place, and the slot uids
 * are built from the new track uid.
 */
#include "store/reducer/TrackDuplicate.h"

#include "Common/MidiRouterState.h"

#include <algorithm>

namespace VirodadStore
{
juce::String makeDuplicateTrackName (const AppState& state, const juce::String& name)
{
    const auto base = name.isEmpty() ? juce::String ("Track") : name;
    const auto taken = [&] (const juce::String& candidate)
    {
        return std::any_of (state.tracks.begin(), state.tracks.end(),
                            [&] (const TrackState& t) { return t.name == candidate; });
    };

    if (!taken (base + " copy"))
        return base + " copy";
    for (int i = 2; i <= 9999; ++i)
    {
        const auto candidate = base + " copy " + juce::String (i);
        if (!taken (candidate))
            return candidate;
    }
    return base + " copy " + juce::Uuid().toString();
}

void rekeyDuplicatedTrack (TrackState& track, juce::int64 oldTrackId, const juce::String& oldTrackUid)
{
    // Only routes that named the source change; routes to other tracks stay.
    std::replace (track.effectOutputBusTargets.begin(), track.effectOutputBusTargets.end(), oldTrackId, track.trackId);

    for (std::size_t i = 0; i < track.effects.size(); ++i)
        track.effects[i].uid = track.trackUid + "-e" + juce::String ((int)i);

    for (std::size_t i = 0; i < track.midiEffects.size(); ++i)
    {
        auto& slot = track.midiEffects[i];
        slot.uid = track.trackUid + "-m" + juce::String ((int)i);
        if (slot.internalPluginId != "midi_router")
            continue;

        auto router = MidiRouterState::fromVar (slot.state);
        // Built from the slot uid, so that uid has to be renewed first.
        router.instanceId = slot.uid + "-ri";
        // Without this check, an empty old uid would match outputs that have no target yet.
        if (oldTrackUid.isNotEmpty())
            for (auto& output : router.outputs)
                if (output.type == MidiRouterState::Output::track && output.targetId == oldTrackUid)
                {
                    output.targetId = track.trackUid;
                    output.targetName = track.name;
                }
        slot.state = router.toVar();
    }
}
} // namespace VirodadStore
