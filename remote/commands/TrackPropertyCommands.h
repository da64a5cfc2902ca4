#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// "track.setVolume" ... "track.setHeight", each with its "ById" twin: one store
// action per command, under the same undo labels as the track header.
void addTrackPropertyCommands (ControlCommandExecutor& executor);
} // namespace Virodad
