#pragma once

#include "rack/RackChainComponent.h"
#include "store/AppState.h"

#include <utility>
#include <vector>

namespace Virodad
{
// Gives the instrument panels shown in the rack the destinations their output
// menus offer: the bus tracks the selected track may send to and the audio
// interface's outputs. The SFZ panel's group strips and the drum machine's
// voices route to them; a panel of no selected track (the master is shown,
// or the index is stale) gets two empty lists. Run after every applied state
// and rack refresh, so a bus track added or renamed shows in the next menu
// and in the strips' tooltips. Message thread.
void giveInstrumentPanelOutputTargets (Rack::RackChainComponent& chain, const VirodadStore::AppState& state,
                                       int trackIndex,
                                       const std::vector<std::pair<int, juce::String>>& interfaceOutputs);
} // namespace Virodad
