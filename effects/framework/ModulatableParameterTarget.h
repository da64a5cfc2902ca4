#pragma once

// Resolves a modulation connection's id against a processor's table of
// modulatable parameters, as the modulator strip and the state-to-engine sync
// both do. Message thread.

#include "effects/framework/ModulatableParameter.h"
#include "realtime/ModulatorSlotHandover.h"

#include <vector>

// The first entry with this id; no value when there is none or it has no value.
ResolvedModulationTarget findModulatableTarget (const std::vector<ModulatableParameter>& parameters,
                                                const juce::String& id);
