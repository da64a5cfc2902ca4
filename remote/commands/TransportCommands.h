#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Play, stop and record, loop, metronome, count-in, tempo and the tuning fork.
void addTransportCommands (ControlCommandExecutor& executor);
} // namespace Virodad
