#pragma once

// The output routing of a track's effect chain: the target list and its
// parallel send levels. A route never points back at its own track, directly
// or through other tracks, and a target list is never left empty.

#include "store/Action.h"
#include "store/AppState.h"

#include <functional>
#include <vector>

namespace VirodadStore
{
constexpr juce::int64 masterBusTargetId = 0;
constexpr juce::int64 noOutputTargetId = -1;

// True when routing the track at trackIndex to targetId would let its signal
// come back to it (the target is the track itself, or reaches it through the
// targets of other tracks).
bool routeWouldCycle (const AppState& state, int trackIndex, juce::int64 targetId);

// The track's routes that isBroken picks go to the master bus instead; a
// master route that then appears twice keeps its first level.
void rerouteTargetsToMaster (TrackState& track, const std::function<bool (juce::int64)>& isBroken);

// Every route that names one of the removed track ids goes to the master bus
// instead; a master route that then appears twice keeps its first level.
void rerouteRemovedTargetsToMaster (std::vector<TrackState>& tracks, const std::vector<juce::int64>& removedTrackIds);

// The routing cases; each returns the state unchanged for an invalid index, a
// route to the track itself or into a cycle, or a target that is not routed.
AppState setEffectOutputBus (const AppState& state, const SetEffectOutputBusAction& action);
AppState addEffectOutputBusTarget (const AppState& state, const AddEffectOutputBusTargetAction& action);
AppState removeEffectOutputBusTarget (const AppState& state, const RemoveEffectOutputBusTargetAction& action);
AppState setEffectOutputBusTargetLevel (const AppState& state, const SetEffectOutputBusTargetLevelAction& action);
} // namespace VirodadStore
