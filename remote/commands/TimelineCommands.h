#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Recording, the play position, markers, the meter map, four transport
// commands of the shell's command table, and the undo history.
void addTimelineCommands (ControlCommandExecutor& executor);
} // namespace Virodad
