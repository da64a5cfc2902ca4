#pragma once

#include "rack/RackChainComponent.h"
#include "store/AppState.h"

#include <utility>
#include <vector>

namespace Virodad
{
// Gives a drum machine panel shown in the rack the destinations its voice
// output menus offer: the bus tracks the track may send to and the audio
// interface's output pairs. Run after every applied state and rack refresh,
// so a bus track added or renamed shows in the next menu. Message thread.
void giveDrumPanelOutputChoices (Rack::RackChainComponent& chain, const VirodadStore::AppState& state, int trackIndex,
                                 const std::vector<std::pair<int, juce::String>>& interfaceOutputs);
} // namespace Virodad
