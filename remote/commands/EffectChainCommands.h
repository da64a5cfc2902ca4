#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// A track's audio-effect and MIDI-effect chains: list, add built-in effects,
// load plug-ins from the database, replace or merge states, mute, remove.
void addEffectChainCommands (ControlCommandExecutor& executor);
} // namespace Virodad
