#pragma once

// What a device's modulator slots hand to its ModulatorEngine: the settings of
// each slot and the routes of its connections. The modulator strip and the
// state-to-engine sync both hand over through here, so an engine is driven
// alike with or without an open panel. Message thread.

#include "Common/ModulatorSlot.h"
#include "realtime/ModulatorEngine.h"

#include <functional>

// A connection resolved to the live value it moves; no value = unresolved.
struct ResolvedModulationTarget
{
    float* value = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    ModulationRamp* ramp = nullptr;
    int32_t scale = 0; // 1 logarithmic, else linear
};

// Slot settings by kind: common fields always, the envelope, MIDI source or
// steps only for that kind. Non-finite values never reach the engine. A new
// MIDI source, controller or channel moves the slot's revision counter.
void writeModulatorSlotSettings (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
void writeModulatorEnvelope (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
void writeModulatorSteps (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
void writeModulatorSlotsSettings (ModulatorEngine& engine, const RackSlotStyle::ModulatorSlots& slots);

using ModulationTargetResolver =
    std::function<ResolvedModulationTarget (int slot, const RackSlotStyle::ModulatorConnection& connection)>;

// Fills every slot's routes of `table` from the first 8 connections of each
// slot: route j is connection j, so an unresolved connection leaves its route
// inactive and later ones keep their places. Connections without an id are
// not asked for.
void fillModulatorTargetTable (ModulatorEngine::TargetTable& table, const RackSlotStyle::ModulatorSlots& slots,
                               const ModulationTargetResolver& resolve);
