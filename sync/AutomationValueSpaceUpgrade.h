#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <cstdint>

namespace VirodadStore
{
// Automation of projects written before value space 2 is rewritten once on
// load so it sounds the same under the current mapping: frequency-like
// parameters were linear and are logarithmic now, and the "analogdrums"
// volume covered gain 0..1 where it now covers 0..2.
struct AutomationUpgradeCounts
{
    int32_t converted = 0;  // lanes taken from the legacy linear space
    int32_t unresolved = 0; // lanes whose built-in device parameter is not in the engine
    int32_t rescaled = 0;   // drum-machine volume lanes and modulation connections
};

struct AutomationParameterRange
{
    bool found = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int kind = 0; // 1 logarithmic, 0 no conversion, anything else linear
    bool hostedSlot = false;
};

// The engine must already hold the state's tracks and devices.
AutomationUpgradeCounts upgradeAutomationValueSpace (AppState& state, const HostAudioProcessor& engine);
void convertLegacyLinearAutomation (AppState& state, const HostAudioProcessor& engine, AutomationUpgradeCounts& counts);
void rescaleAnalogDrumsVolumeAutomation (AppState& state, AutomationUpgradeCounts& counts);
AutomationParameterRange resolveAutomationParameterRange (const HostAudioProcessor& engine, int trackIndex,
                                                          const juce::String& parameterId);
bool isNamedDeviceParameterId (const juce::String& parameterId);
} // namespace VirodadStore
