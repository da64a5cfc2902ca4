#pragma once

#include "engine/VstModulationBridge.h"
#include "realtime/ModulatorSlotHandover.h"

#include <juce_core/juce_core.h>

// The parameter index of a "vst:<decimal>" target id, or -1.
int hostedParameterIndex (const juce::String& targetId);

// Binds one route of a device's modulator to a hosted plug-in parameter: the
// route goes through the table's route writer (indices outside 8 x 8 are
// ignored, non-finite range values become 0 and 1) and, with a bridge, the
// parameter a "vst:<index>" id names is marked as modulated in the bridge's
// open flag edit. False, writing nothing, without a parameter entry or target.
bool bindPluginParameterModulation (ModulatorEngine::TargetTable& host, VstModulationBridge* bridge, int modulator,
                                    int route, const RackSlotStyle::ModulatorConnection& connection,
                                    const VstModulationBridge::Target* parameter);
