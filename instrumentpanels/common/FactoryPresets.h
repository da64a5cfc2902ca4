#pragma once

#include "effects/editors/FactoryPresetInstall.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// A fresh engine's state as the "Init" preset: the engine's defaults without
// its preset name (the bar names a loaded preset itself).
juce::var initPresetFromState (const juce::var& defaultState);
} // namespace Virodad
