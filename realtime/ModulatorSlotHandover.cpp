/*
 * Copies stored slot settings into an engine's live configs and turns slot connections into its
 * route table. Numbers are sanitised on the way in, so non-finite floats are replaced and the
 * counts and selectors clamped here are in range before the engine holds them. Settings and routes
 * are separate passes that share only the slot index, which must mean the same modulator in both.
 */
#include "realtime/ModulatorSlotHandover.h"

#include <algorithm>
#include <cmath>

namespace
{
float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }
float finiteNonNegative (float v) { return std::isfinite (v) && v > 0.0f ? v : 0.0f; }
} // namespace

void writeModulatorEnvelope (ModulatorConfig& c, const RackSlotStyle::ModulatorSlot& s)
{
    // Negative times pass through unchanged; stepEnvelope treats any time at or below its instant
    // limit as immediate.
    c.attackMs = finiteOr (s.attackMs, 0.0f);
    c.decayMs = finiteOr (s.decayMs, 0.0f);
    c.releaseMs = finiteOr (s.releaseMs, 0.0f);
    c.sustain = finiteOr (s.sustain, 1.0f);
}

void writeModulatorSteps (ModulatorConfig& c, const RackSlotStyle::ModulatorSlot& s)
{
    // At least one step remains, so a stored count of 0 becomes 1; entries past the count keep
    // their earlier values.
    const int count = std::clamp (s.stepCount, 1, ModulatorConfig::maxSteps);
    for (int i = 0; i < count; ++i)
        c.steps[(size_t) i] = std::min (1.0f, finiteNonNegative (s.steps[(size_t) i]));
    c.stepGlideMs = finiteNonNegative (s.stepGlideMs);
    c.stepCount = count;
}

namespace
{
void writeModulatorCommon (ModulatorConfig& c, const RackSlotStyle::ModulatorSlot& s)
{
    c.type = s.type;
    c.disabled = s.disabled;
    c.waveformId = s.waveformId;
    c.rateHz = finiteOr (s.rateHz, 0.0f);
    c.tempoSync = s.tempoSync;
    c.syncDivision = s.syncDivision;
    c.retrigger = s.retrigger;
    c.polarity = std::clamp (s.polarity, 0, 2);
}
} // namespace

void writeModulatorMidiSource (ModulatorConfig& c, const RackSlotStyle::ModulatorSlot& s)
{
    const int source = std::clamp (s.midiSource, 0, 7);
    const int cc = std::clamp (s.midiCc, 0, 127);
    const int channel = std::clamp (s.midiChannel, 0, 16);
    // Compared after clamping and before the fields are overwritten: a stored controller of 200
    // becomes 127 and counts as no change if 127 was already set. Smoothing is left out, so
    // changing it alone does not move the revision.
    const bool changed = source != c.midiSource || cc != c.midiCc || channel != c.midiChannel;
    c.midiSource = source;
    c.midiCc = cc;
    c.midiChannel = channel;
    c.midiSmoothMs = finiteNonNegative (s.midiSmoothMs);
    // After the fields: the render takes them over once it sees the new count.
    if (changed)
        c.midiSourceRevision.fetch_add (1);
}

void writeNamedModulatorSlotsSettings (ModulatorEngine& engine, const RackSlotStyle::ModulatorSlots& slots,
                                       const std::array<bool, RackSlotStyle::modulatorSlotCount>& named)
{
    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto& c = engine.configs[i];
        writeModulatorCommon (c, slots[i]);
        // The common fields are already written at this point, so an unnamed slot still takes its
        // type and disabled flag.
        if (!named[i])
            continue;
        writeModulatorEnvelope (c, slots[i]);
        writeModulatorMidiSource (c, slots[i]);
        writeModulatorSteps (c, slots[i]);
    }
}


void fillModulatorTargetTable (ModulatorEngine::TargetTable& table, const RackSlotStyle::ModulatorSlots& slots,
                               const ModulationTargetResolver& resolve, ModulatorRouteLayout layout,
                               const ModulationRouteWriter& write)
{
    const bool packed = layout == ModulatorRouteLayout::packed;
    for (int slot = 0; slot < ModulatorEngine::modulatorCount; ++slot)
    {
        auto& routes = table.modulators[(size_t) slot];
        // Cleared first, so routes of removed or unresolved connections do not survive a refill;
        // with no resolver the whole table ends up cleared.
        routes = {};
        const auto& connections = slots[(size_t) slot].connections;
        // Packing may look past the first eight connections, because unresolved ones use up no
        // route; the fixed layout must stop there, as j is itself the route index.
        const int n = packed ? (int) connections.size()
                             : std::min ((int) connections.size(), ModulatorEngine::routesPerModulator);
        int bound = 0;
        for (int j = 0; j < n && bound < ModulatorEngine::routesPerModulator; ++j)
        {
            const auto& connection = connections[(size_t) j];
            if (connection.paramId.isEmpty() || !resolve)
                continue;
            const auto r = resolve (slot, connection);
            if (r.value == nullptr)
                continue;
            // With an unresolved first connection and a good second one, the second lands on route
            // 0 when packed and on route 1 otherwise.
            const int route = packed ? bound : j;
            if (write)
                write (table, slot, route, connection, r);
            else
                table.setModulationRoute (slot, route, r.value, connection.depth, r.minimum, r.maximum, r.ramp, r.scale);
            // Counts only written routes, which both picks the next packed route and ends the loop
            // once the slot is full.
            ++bound;
        }
    }
}
