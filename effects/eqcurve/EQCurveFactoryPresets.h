#pragma once

// The curve EQ's factory presets as the shared installer takes them: the
// first ten once, into a Factory folder that does not exist yet; each later
// one whenever its file is missing (presets added in a later version reach
// users whose Factory folder exists already).

#include "effects/editors/FactoryPresetInstall.h"

namespace Virodad
{
FactoryPresetSet eqCurveFactoryPresetSet();
} // namespace Virodad
