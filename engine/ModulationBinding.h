#pragma once

#include "engine/VstModulationBridge.h"

#include <juce_core/juce_core.h>

// The parameter index of a "vst:<decimal>" target id, or -1.
int hostedParameterIndex (const juce::String& targetId);
