#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// "project.getInfo", "project.setMetadata", "project.new", "project.save", "project.load",
// and "general.getUndoInfo".
void addProjectCommands (ControlCommandExecutor& executor);
} // namespace Virodad
