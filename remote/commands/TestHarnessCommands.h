#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Test mode only: the test audio device's capture and input, the recording
// lanes, the MIDI traffic log and injected MIDI, the piano roll's lit keys.
void addTestHarnessCommands (ControlCommandExecutor& executor);
} // namespace Virodad
