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

// Slot settings into the engine. Non-finite values never reach it. A new
// MIDI source, controller or channel moves the slot's revision counter.
void writeModulatorEnvelope (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
void writeModulatorSteps (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
void writeModulatorMidiSource (ModulatorConfig& config, const RackSlotStyle::ModulatorSlot& slot);
// A slot the stored list names takes every field whatever its kind (a later
// change of kind starts from them); one it does not name takes only the
// common fields of the reset slot and keeps the rest.
void writeNamedModulatorSlotsSettings (ModulatorEngine& engine, const RackSlotStyle::ModulatorSlots& slots,
                                       const std::array<bool, RackSlotStyle::modulatorSlotCount>& named);

using ModulationTargetResolver =
    std::function<ResolvedModulationTarget (int slot, const RackSlotStyle::ModulatorConnection& connection)>;

// How connections map to a slot's 8 routes. The strip keeps route j for
// connection j (first 8 only, unresolved ones inactive); a stored state packs:
// each resolved connection takes the next free route, so one that leads
// nowhere never keeps a later good one from being bound.
enum class ModulatorRouteLayout
{
    atConnectionPositions,
    packed
};

// Writes one resolved connection as route `route` of modulator `slot`.
using ModulationRouteWriter = std::function<void (ModulatorEngine::TargetTable& table, int slot, int route,
                                                  const RackSlotStyle::ModulatorConnection& connection,
                                                  const ResolvedModulationTarget& target)>;

// Fills every slot's routes of `table` from its connections in the given
// layout. Connections without an id are not asked for. Each resolved one is
// written by `write` right after it was resolved, or by the table's own route
// writer when none is given.
void fillModulatorTargetTable (ModulatorEngine::TargetTable& table, const RackSlotStyle::ModulatorSlots& slots,
                               const ModulationTargetResolver& resolve,
                               ModulatorRouteLayout layout = ModulatorRouteLayout::atConnectionPositions,
                               const ModulationRouteWriter& write = {});
