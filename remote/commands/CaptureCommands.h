#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Test mode only: a part of the window captured as PNG, and two image files
// compared with a tolerance.
void addCaptureCommands (ControlCommandExecutor& executor);
} // namespace Virodad
