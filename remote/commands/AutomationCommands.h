#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Automation lanes and points, and the automation menus of the window.
void addAutomationCommands (ControlCommandExecutor& executor);
} // namespace Virodad
