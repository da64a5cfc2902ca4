#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// A track's sends (its output targets with their levels) and the targets of
// its hosted instrument's auxiliary outputs.
void addSendCommands (ControlCommandExecutor& executor);
} // namespace Virodad
