#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// The routing graph: describe it, list a route's output choices, connect,
// disconnect, set a send level and fit the view, as the routing view's own
// edits (every edit passes its edit rules and ends as a mixer intent).
void addRoutingCommands (ControlCommandExecutor& executor);
} // namespace Virodad
