#include "sync/ModulatorSlotBinding.h"

#include "Common/JsonReaders.h"
#include "Common/VarDeepEquals.h"
#include "engine/ModulationBinding.h"
#include "effects/framework/ModulatableParameterTarget.h"
#include "realtime/ModulatorSlotHandover.h"


namespace VirodadStore
{
namespace
{
using Resolved = ResolvedModulationTarget;

bool fromParameterList (const std::vector<ModulatableParameter>& list, const juce::String& id, Resolved& out)
{
    out = findModulatableTarget (list, id);
    return out.value != nullptr;
}

bool fromEffect (InternalEffectProcessor* effect, const juce::String& id, Resolved& out)
{
    return effect != nullptr && fromParameterList (effect->getModulatableParameters(), id, out);
}

bool fromInstrument (InternalInstrumentProcessor* instrument, const juce::String& id, Resolved& out)
{
    if (instrument == nullptr)
        return false;
    if (const auto* t = instrument->findModulationTargetEntry (id); t != nullptr && t->value != nullptr)
    {
        out = {t->value, t->minimum, t->maximum, t->ramp, t->mapping};
        return true;
    }
    return false;
}

// The hosted parameter a connection names, bound by bindPluginParameterModulation
// when its route is written.
struct HostedEntry
{
    VstModulationBridge* bridge = nullptr;
    const VstModulationBridge::Target* parameter = nullptr;
    bool ownFlagEdit = false; // a later slot's bridge: its flags are edited around the one mark
};

bool fromBridge (VstModulationBridge* bridge, const juce::String& id, Resolved& out, HostedEntry& hosted)
{
    if (bridge == nullptr)
        return false;
    for (const auto& t : bridge->targets)
        if (t.id == id)
        {
            if (t.target == nullptr)
                return false;
            out = {t.target, t.minimum, t.maximum, t.ramp, t.scale};
            hosted.bridge = bridge;
            hosted.parameter = &t;
            return true;
        }
    return false;
}

// Engine-side targets only: the device's own parameters, the instrument's
// output gain and pan, and a later effect slot named by the scope root.
Resolved resolveConnection (const RackSlotStyle::ModulatorConnection& c, const ModulatorBindingContext& ctx,
                            HostedEntry& hosted)
{
    hosted = {};
    const auto& id = c.paramId;
    if (id == "instrument-post-volume" && ctx.postVolume != nullptr)
        return {ctx.postVolume, -60.0f, 20.0f, nullptr, 0};
    if (id == "instrument-post-pan" && ctx.postPan != nullptr)
        return {ctx.postPan, -1.0f, 1.0f, nullptr, 0};

    Resolved r;
    if (c.scopeRootIndex >= 1)
    {
        if (!ctx.downstream)
            return {};
        const auto later = ctx.downstream (c.scopeRootIndex - 1);
        if (later.effect != nullptr)
            return fromEffect (later.effect, id, r) ? r : Resolved{};
        if (later.bridge == nullptr)
            return {};
        if (!fromBridge (later.bridge, id, r, hosted))
            return {};
        hosted.ownFlagEdit = later.bridge != ctx.bridge;
        return r;
    }

    if (fromEffect (ctx.effect, id, r) || fromInstrument (ctx.instrument, id, r)
        || (ctx.midiEffect != nullptr && fromParameterList (ctx.midiEffect->getModulatableParameters(), id, r))
        || fromBridge (ctx.bridge, id, r, hosted))
        return r;
    return {};
}
} // namespace

void rebindDeviceModulators (ModulatorEngine& engine, juce::var& stored, const juce::var& modulatorSlots,
                             const ModulatorBindingContext& context, bool deviceReplaced,
                             const std::function<uint64_t()>& blocksCompleted)
{
    if (!deviceReplaced && Virodad::varDeepEquals (stored, modulatorSlots) && engine.targets.audioView.load() != nullptr)
        return;
    stored = modulatorSlots;
    if (!engine.blocksCompletedProvider)
        engine.setBlocksCompletedProvider (blocksCompleted);
    bindModulatorSlots (engine, modulatorSlots, context);
}

void bindModulatorSlots (ModulatorEngine& engine, const juce::var& modulatorSlots,
                         const ModulatorBindingContext& context)
{
    if (context.bridge != nullptr)
    {
        context.bridge->beginFlagEdit();
        if (context.bridge->editingFlags != nullptr)
            for (size_t i = 0; i < context.bridge->editingFlags->flags.size(); ++i)
                context.bridge->setFlag ((int)i, 0);
    }

    // The strip's reader: a slot the array does not name reads as the default
    // slot, which is exactly the reset of an absent slot.
    std::array<bool, RackSlotStyle::modulatorSlotCount> named{};
    const auto slots = RackSlotStyle::modulatorSlotsFromVar (modulatorSlots, &named);
    // A value that is no list says nothing about the slots: they keep their
    // settings, and with no connections read every route is cleared below.
    if (modulatorSlots.isArray())
        writeNamedModulatorSlotsSettings (engine, slots, named);

    // Packed: a connection that leads nowhere (a parameter gone from the
    // device, a later slot that is missing) takes no route from a good one.
    // The fill writes each connection right after resolving it, so `hosted`
    // always belongs to the connection being written.
    HostedEntry hosted;
    engine.beginTargetEdit();
    fillModulatorTargetTable (
        *engine.pendingTargetTable(), slots,
        [&context, &hosted] (int, const RackSlotStyle::ModulatorConnection& c)
        { return resolveConnection (c, context, hosted); },
        ModulatorRouteLayout::packed,
        [&hosted] (ModulatorEngine::TargetTable& table, int slot, int route,
                   const RackSlotStyle::ModulatorConnection& c, const Resolved& r)
        {
            if (hosted.parameter == nullptr)
            {
                table.setModulationRoute (slot, route, r.value, c.depth, r.minimum, r.maximum, r.ramp, r.scale);
                return;
            }
            if (hosted.ownFlagEdit)
                hosted.bridge->beginFlagEdit();
            bindPluginParameterModulation (table, hosted.bridge, slot, route, c, hosted.parameter);
            if (hosted.ownFlagEdit)
                hosted.bridge->publishActiveFlags();
        });
    engine.publishTargetEdit();
    if (context.bridge != nullptr)
        context.bridge->publishActiveFlags();
}
} // namespace VirodadStore
