#pragma once

// The routing graph's view, for includes written before it moved to its folder.
#include "mixer/routing/RoutingGraphPanel.h"
