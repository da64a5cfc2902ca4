#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Which plug-in editors are open, and the parameters of a track's hosted
// instrument plug-in.
void addPluginEditorCommands (ControlCommandExecutor& executor);
} // namespace Virodad
