#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Built-in instruments (list, load, state, modulators, panel menus), the
// plug-in database and hosted instrument loading.
void addInstrumentCommands (ControlCommandExecutor& executor);
} // namespace Virodad
