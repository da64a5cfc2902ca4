#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Audio put on a track as a new clip, as a browser drop places it: sent as
// Base64 WAV data, or named by a path inside the sample folders.
void addAudioImportCommands (ControlCommandExecutor& executor);

// The most WAV data a client may send in one command.
constexpr std::size_t maxReceivedAudioBytes = std::size_t (16) << 20;
} // namespace Virodad
