/*
 * Keeps the tables of built-in audio and MIDI effects, each as a map from type id to entry plus a
 * list of ids in registration order. Registration fills both and passes the display name on;
 * lookups use the map, and the list functions walk the ids so that menus or other callers get a
 * stable order. Editor factories are attached separately, after the effect itself is registered.
 */
#include "effects/framework/InternalEffectRegistry.h"

#include "Common/DeviceDisplayNames.h"
#include "Common/EffectTypeIds.h"

InternalEffectRegistry& InternalEffectRegistry::instance()
{
    // Built on the first call, so code that registers during static initialisation finds a
    // constructed registry.
    static InternalEffectRegistry registry;
    return registry;
}

void InternalEffectRegistry::registerEffect (Entry&& entry)
{
    // The store names new slots through this table; it cannot see the registry.
    Virodad::DeviceDisplayNames::registerEffectName (entry.typeId, entry.displayName);
    order.push_back (entry.typeId);
    // The key is copied first because the entry, with its own typeId, is moved from in the next
    // call.
    const auto id = entry.typeId;
    entries.insert_or_assign (id, std::move (entry));
}

const InternalEffectRegistry::Entry* InternalEffectRegistry::findByTypeId (const juce::String& typeId) const
{
    // Projects that still hold the older cabinet id get the IR entry. Both branches are existing
    // strings, so the reference binds without a copy.
    const auto& key = typeId == EffectTypeIds::LegacyCabinet ? EffectTypeIds::IR : typeId;
    const auto found = entries.find (key);
    return found != entries.end() ? &found->second : nullptr;
}

InternalMidiEffectRegistry& InternalMidiEffectRegistry::instance()
{
    static InternalMidiEffectRegistry registry;
    return registry;
}

void InternalMidiEffectRegistry::registerEffect (Entry&& entry)
{
    Virodad::DeviceDisplayNames::registerMidiEffectName (entry.typeId, entry.displayName);
    order.push_back (entry.typeId);
    const auto id = entry.typeId;
    entries.insert_or_assign (id, std::move (entry));
}

// Returns null for an unregistered id; no older ids are mapped for MIDI effects.
const InternalMidiEffectRegistry::Entry* InternalMidiEffectRegistry::findByTypeId (const juce::String& typeId) const
{
    const auto found = entries.find (typeId);
    return found != entries.end() ? &found->second : nullptr;
}

std::vector<const InternalEffectRegistry::Entry*> listInternalEffects()
{
    const auto& registry = InternalEffectRegistry::instance();
    std::vector<const InternalEffectRegistry::Entry*> result;
    // The map's own order is not registration order, so the ids lead and the map only supplies the
    // entries.
    for (const auto& id : registry.order)
        if (const auto found = registry.entries.find (id); found != registry.entries.end())
            result.push_back (&found->second);
    return result;
}

std::vector<const InternalMidiEffectRegistry::Entry*> listInternalMidiEffects()
{
    const auto& registry = InternalMidiEffectRegistry::instance();
    std::vector<const InternalMidiEffectRegistry::Entry*> result;
    for (const auto& id : registry.order)
        if (const auto found = registry.entries.find (id); found != registry.entries.end())
            result.push_back (&found->second);
    return result;
}

// The effect must be registered first, otherwise the factory is dropped and false comes back. The
// id is looked up as given, without the cabinet mapping of findByTypeId.
bool InternalEffectRegistry::setEditorFactory (const juce::String& typeId,
                                               std::function<std::unique_ptr<InternalEffectComponent>()> factory)
{
    auto it = entries.find (typeId);
    if (it == entries.end())
        return false;
    it->second.editorFactory = std::move (factory);
    return true;
}

bool InternalMidiEffectRegistry::setEditorFactory (const juce::String& typeId,
                                                   std::function<std::unique_ptr<InternalMidiEffectComponent>()> factory)
{
    auto it = entries.find (typeId);
    if (it == entries.end())
        return false;
    // Replaces any factory set earlier and leaves the rest of the entry alone.
    it->second.editorFactory = std::move (factory);
    return true;
}
