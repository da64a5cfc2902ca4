#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Creating clips and changing where they sit: move, resize, loop, delete,
// duplicate, split, select, deselect. Each answers with the clip as the state
// holds it after the edit, so the client sees what the reducer did.
void addClipPlacementCommands (ControlCommandExecutor& executor);
} // namespace Virodad
