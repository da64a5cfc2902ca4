#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// One track's summary, a beats track's drum rows, the track selection, the
// master bus volume and pan, and the meter peaks.
void addTrackQueryCommands (ControlCommandExecutor& executor);
} // namespace Virodad
