#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// "control.mapping.list", "control.mapping.set", "control.mapping.delete".
void addControllerMappingCommands (ControlCommandExecutor& executor);
} // namespace Virodad
