#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// "track.count", "track.create", "track.delete", "track.deleteAll", "track.move".
void addTrackListCommands (ControlCommandExecutor& executor);
} // namespace Virodad
