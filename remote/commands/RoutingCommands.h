#pragma once

#include "remote/ControlCommandExecutor.h"
#include "remote/commands/ControlSurfaceCommands.h"

namespace Virodad
{
// The routing graph: describe it, list a route's output choices and fit the
// view. Connecting, disconnecting and levels are the shell's registry
// commands, run on its routing view.
void addRoutingCommands (ControlCommandExecutor& executor);
// "ui.routing.fit": the executor's handler and the shell's control-surface
// registry run this same body.
std::vector<ControlSurfaceCommand> makeRoutingSurfaceCommands (ControlCommandHost& host);
} // namespace Virodad
