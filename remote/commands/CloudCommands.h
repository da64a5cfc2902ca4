#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Signing in to the cloud, saving and opening cloud projects, the
// collaboration status and the collaboration test probes.
void addCloudCommands (ControlCommandExecutor& executor);

// The address used when "cloud.setSessionToken" names none.
inline constexpr const char* placeholderCloudEmail = "test@virodad.test";
} // namespace Virodad
