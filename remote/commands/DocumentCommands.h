#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Every command family that works on the document through the store and the
// host: what the shell registers at start-up, and what the tests and the
// fuzz target drive.
void addDocumentCommands (ControlCommandExecutor& executor);
} // namespace Virodad
