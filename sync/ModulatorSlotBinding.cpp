#include "sync/ModulatorSlotBinding.h"

#include "Common/JsonReaders.h"
#include "Common/VarDeepEquals.h"
#include "engine/ModulationBinding.h"

#include <cmath>
#include <cstddef>

namespace VirodadStore
{
namespace
{
// Built-in effects fill a ParameterRamp, the modulator engine writes a
// ModulationRamp: one layout under two names.
static_assert (sizeof (ParameterRamp) == sizeof (ModulationRamp));
static_assert (offsetof (ParameterRamp, pointCount) == offsetof (ModulationRamp, count));
static_assert (offsetof (ParameterRamp, points) == offsetof (ModulationRamp, values));

ModulationRamp* asModulationRamp (ParameterRamp* ramp)
{
    return reinterpret_cast<ModulationRamp*> (ramp);
}

float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}

struct Resolved
{
    float* value = nullptr;
    float minimum = 0.0f, maximum = 1.0f;
    ModulationRamp* ramp = nullptr;
    int32_t scale = 0;
};

bool fromParameterList (const std::vector<ModulatableParameter>& list, const juce::String& id, Resolved& out)
{
    for (const auto& p : list)
        if (p.id == id)
        {
            if (p.value == nullptr)
                return false;
            out = {p.value, p.minimum, p.maximum, asModulationRamp (p.ramp), p.flags};
            return true;
        }
    return false;
}

bool fromEffect (InternalEffectProcessor* effect, const juce::String& id, Resolved& out)
{
    return effect != nullptr && fromParameterList (effect->getModulatableParameters(), id, out);
}

bool fromInstrument (InternalInstrumentProcessor* instrument, const juce::String& id, Resolved& out)
{
    if (instrument == nullptr)
        return false;
    for (const auto& t : instrument->getModulationTargets())
        if (t.id == id)
        {
            if (t.value == nullptr)
                return false;
            out = {t.value, t.minimum, t.maximum, t.ramp, t.mapping};
            return true;
        }
    return false;
}

const VstModulationBridge::Target* bridgeTarget (VstModulationBridge* bridge, const juce::String& id)
{
    if (bridge == nullptr)
        return nullptr;
    for (const auto& t : bridge->targets)
        if (t.id == id)
            return &t;
    return nullptr;
}

void readSlotSettings (ModulatorConfig& c, const juce::var& e)
{
    using namespace Virodad;
    c.disabled = readJsonBool (e, "disabled", false);
    c.waveformId = readJsonInt (e, "waveformId", 9);
    c.rateHz = finiteOr (readJsonFloat (e, "rateHz", 1.0f), 0.0f);
    c.tempoSync = readJsonBool (e, "tempoSync", true);
    c.syncDivision = readJsonInt (e, "syncDivision", 8);
    c.retrigger = readJsonBool (e, "retrigger", false);
    c.polarity = juce::jlimit (0, 2, readJsonInt (e, "polarity", 0));
    c.type = readJsonInt (e, "type", ModulatorConfig::noType);
    c.attackMs = finiteOr (readJsonFloat (e, "attackMs", 10.0f), 0.0f);
    c.decayMs = finiteOr (readJsonFloat (e, "decayMs", 200.0f), 0.0f);
    c.sustain = finiteOr (readJsonFloat (e, "sustain", 0.7f), 1.0f);
    c.releaseMs = finiteOr (readJsonFloat (e, "releaseMs", 300.0f), 0.0f);

    const int source = juce::jlimit (0, 7, readJsonInt (e, "midiSource", 0));
    const int cc = juce::jlimit (0, 127, readJsonInt (e, "midiCc", 1));
    const int channel = juce::jlimit (0, 16, readJsonInt (e, "midiChannel", 0));
    const bool sourceChanged = source != c.midiSource || cc != c.midiCc || channel != c.midiChannel;
    c.midiSource = source;
    c.midiCc = cc;
    c.midiChannel = channel;
    if (sourceChanged)
        c.midiSourceRevision.fetch_add (1);
    c.midiSmoothMs = std::max (0.0f, finiteOr (readJsonFloat (e, "midiSmoothMs", 0.0f), 0.0f));

    const int n = juce::jlimit (1, ModulatorConfig::maxSteps, readJsonInt (e, "stepCount", 16));
    const auto* steps = e.getProperty ("steps", {}).getArray();
    for (int i = 0; i < n; ++i)
    {
        const float v = steps != nullptr && i < steps->size() ? (float)(double)(*steps)[i] : 0.0f;
        c.steps[(size_t)i] = juce::jlimit (0.0f, 1.0f, finiteOr (v, 0.0f));
    }
    c.stepGlideMs = std::max (0.0f, finiteOr (readJsonFloat (e, "stepGlideMs", 0.0f), 0.0f));
    c.stepCount = n;
}

void resetSlot (ModulatorConfig& c)
{
    c.disabled = false;
    c.waveformId = 9;
    c.rateHz = 1.0f;
    c.tempoSync = true;
    c.syncDivision = 8;
    c.retrigger = false;
    c.polarity = 0;
    c.type = ModulatorConfig::noType;
}

// Binds one connection as route `route` of modulator `slot`; false when nothing matched.
bool bindConnection (ModulatorEngine::TargetTable& table, int slot, int route, const juce::String& id, float depth,
                     int scopeRootIndex, const ModulatorBindingContext& ctx)
{
    auto setRoute = [&] (const Resolved& r)
    {
        table.setModulationRoute (slot, route, r.value, depth, finiteOr (r.minimum, 0.0f), finiteOr (r.maximum, 1.0f),
                                  r.ramp, r.scale);
        return true;
    };
    auto bindHosted = [&] (VstModulationBridge* bridge)
    {
        const ModulationTargetEntry entry{depth, id};
        return bindPluginParameterModulation (table, bridge, slot, route, entry, bridgeTarget (bridge, id));
    };

    if (id == "instrument-post-volume" && ctx.postVolume != nullptr)
        return setRoute ({ctx.postVolume, -60.0f, 20.0f, nullptr, 0});
    if (id == "instrument-post-pan" && ctx.postPan != nullptr)
        return setRoute ({ctx.postPan, -1.0f, 1.0f, nullptr, 0});

    if (scopeRootIndex >= 1)
    {
        if (!ctx.downstream)
            return false;
        const auto later = ctx.downstream (scopeRootIndex - 1);
        if (later.effect != nullptr)
        {
            Resolved r;
            return fromEffect (later.effect, id, r) && setRoute (r);
        }
        if (later.bridge == nullptr)
            return false;
        if (later.bridge == ctx.bridge)
            return bindHosted (later.bridge);
        later.bridge->beginFlagEdit();
        const bool bound = bindHosted (later.bridge);
        later.bridge->publishActiveFlags();
        return bound;
    }

    Resolved r;
    if (fromEffect (ctx.effect, id, r) || fromInstrument (ctx.instrument, id, r) ||
        (ctx.midiEffect != nullptr && fromParameterList (ctx.midiEffect->getModulatableParameters(), id, r)))
        return setRoute (r);
    return ctx.bridge != nullptr && bindHosted (ctx.bridge);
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

    auto table = std::make_shared<ModulatorEngine::TargetTable>();
    if (const auto* elements = modulatorSlots.getArray())
    {
        std::array<bool, ModulatorEngine::modulatorCount> seen{};
        for (int position = 0; position < elements->size(); ++position)
        {
            const auto& e = (*elements)[position];
            const int slot = e.isObject() && e.hasProperty ("slot") ? (int)e["slot"] : position;
            if (slot < 0 || slot >= ModulatorEngine::modulatorCount)
                continue;
            seen[(size_t)slot] = true;
            readSlotSettings (engine.configs[(size_t)slot], e);

            auto& routes = table->modulators[(size_t)slot];
            routes = {};
            int bound = 0;
            if (const auto* connections = e.getProperty ("connections", {}).getArray())
                for (const auto& c : *connections)
                {
                    if (bound >= ModulatorEngine::routesPerModulator)
                        break;
                    const auto id = Virodad::readJsonString (c, "paramId", {});
                    if (id.isEmpty())
                        continue;
                    const float depth = finiteOr (Virodad::readJsonFloat (c, "depth", 0.0f), 0.0f);
                    if (bindConnection (*table, slot, bound, id, depth, Virodad::readJsonInt (c, "scopeRootIndex", -1),
                                        context))
                        ++bound;
                }
        }
        for (int slot = 0; slot < ModulatorEngine::modulatorCount; ++slot)
            if (!seen[(size_t)slot])
                resetSlot (engine.configs[(size_t)slot]);
    }

    engine.targets.publish (std::move (table), engine.blocksCompletedProvider);
    if (context.bridge != nullptr)
        context.bridge->publishActiveFlags();
}
} // namespace VirodadStore
