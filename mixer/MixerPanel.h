#pragma once

// The mixer's views, for includes written before they moved to their folders.
#include "mixer/RoutingGraphPanel.h"
#include "mixer/panel/MixerPanel.h"
