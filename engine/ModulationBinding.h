#pragma once

#include "realtime/ModulatorEngine.h"
#include "engine/VstModulationBridge.h"

#include <juce_core/juce_core.h>

// One connection of a device's modulator as the project stores it: how much
// it moves the parameter and which parameter ("vst:<index>" for a hosted one).
struct ModulationTargetEntry
{
    float amount = 0.0f;
    juce::String targetId;
};

// Message thread, while the sync rebuilds a device's routes. Writes route
// `routeIndex` of modulator `modulatorIndex` into `routes` (the table about to
// be published) from the parameter entry found for the connection's target,
// and marks that parameter in the bridge's open flag edit when the target is a
// hosted one. False, with nothing written, when there is no parameter entry or
// it has no target.
bool bindPluginParameterModulation (ModulatorEngine::TargetTable& routes,
                                    VstModulationBridge* bridge,
                                    int modulatorIndex,
                                    int routeIndex,
                                    const ModulationTargetEntry& connection,
                                    const VstModulationBridge::Target* parameter);

// The parameter index of a "vst:<decimal>" target id, or -1.
int hostedParameterIndex (const juce::String& targetId);
