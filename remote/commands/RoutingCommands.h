#pragma once

#include "remote/ControlCommandExecutor.h"
#include "remote/commands/ControlSurfaceCommands.h"

namespace Virodad
{
// The routing graph: describe it, list a route's output choices, connect,
// disconnect, set a send level and fit the view, as the routing view's own
// edits (every edit passes its edit rules and ends as a mixer intent).
void addRoutingCommands (ControlCommandExecutor& executor);
// The four edits of the graph ("ui.routing.connect", "ui.routing.disconnect",
// "ui.routing.setLevel", "ui.routing.fit"): the executor's handlers and the
// shell's control-surface registry run these same bodies.
std::vector<ControlSurfaceCommand> makeRoutingSurfaceCommands (ControlCommandHost& host);
} // namespace Virodad
