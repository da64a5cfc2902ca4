#pragma once

#include "widgets/EditorControls.h"

// The division box of the tempo-synced rate knobs (Pan2D, Pan3D, Viber):
// items carry the division codes the states store; an unknown code shows 8.
EditorControls::Control& addSyncDivisionBox (EditorControls& controls, std::function<double()> read,
                                             std::function<void (double)> write);
