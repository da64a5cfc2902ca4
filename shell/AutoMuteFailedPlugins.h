#pragma once

#include "engine/HostAudioProcessor.h"
#include "shell/StateSyncShell.h"
#include "store/AppState.h"

#include <vector>

namespace Virodad
{
// After a sync: the mutes for tracks and effect slots whose hosted plug-in
// could not be created, and the unmutes for those that work again. Each item
// is muted once (its engine object is marked), so a user who unmutes a
// failed track is not overridden. Message thread.
std::vector<AutoMuteRequest> collectAutoMuteRequests (const VirodadStore::AppState& state, HostAudioProcessor& engine);
} // namespace Virodad
