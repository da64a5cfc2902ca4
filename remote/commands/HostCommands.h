#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// The polled queries (host snapshot, mixer state), the master's surround
// settings and the controller scripts' log line.
void addHostCommands (ControlCommandExecutor& executor);

// The data of "host.getSnapshot" and "mixer.getState" (also the "host.state"
// and "mixer.state" topics).
juce::var hostSnapshotToVar (ControlCommandHost& host);
juce::var mixerState (ControlCommandHost& host);

// "#" and six upper-case hex digits: the custom colour when it is 6 or 8 hex
// digits, else the palette entry of the colour index.
juce::String trackDisplayColour (const VirodadStore::TrackState& track, ControlCommandHost& host);
} // namespace Virodad
