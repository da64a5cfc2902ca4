#pragma once

#include "Common/MessageThreadHandover.h"

namespace VirodadStore
{
using Virodad::runOnMessageThreadAndWait;

// How long a worker waits for one plug-in creation or state hand-over.
constexpr int pluginHandoverTimeoutMs = 60000;
} // namespace VirodadStore
