#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// What the main window shows: commands, snap, zoom, scroll, follow mode,
// window size, the routing graph and the load figures.
void addViewCommands (ControlCommandExecutor& executor);
} // namespace Virodad
