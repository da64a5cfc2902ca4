#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

namespace VirodadStore
{
// The reverse of the sync: what the engine holds, as a state the store can
// start from. Message thread, before the store has listeners; only what the
// engine knows is captured, the rest keeps the defaults of a new state.
void captureEngineState (HostAudioProcessor& engine, AppState& state);

// A captured slot without a uid gets a fresh one, written back into the
// engine slot too, so the next sync matches them. Tracks and clips go
// through StateStoreSync::trackStateFromEngine / contentStateFromEngine.
AutomationLaneState toStateAutomationLane (const AutomationLane& lane);
} // namespace VirodadStore
