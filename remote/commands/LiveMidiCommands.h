#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Notes, controllers and pitch bend played in as from a keyboard, on channel 1.
void addLiveMidiCommands (ControlCommandExecutor& executor);
} // namespace Virodad
