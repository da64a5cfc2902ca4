/*
 * Keeps the instrument entries in one shared map: add fills it, and the lookups read it to build
 * an instrument, name it or list the available ones.
 */
#include "instruments/InternalInstrumentRegistry.h"

InternalInstrumentRegistry& InternalInstrumentRegistry::instance()
{
    static InternalInstrumentRegistry registry; // made on first use, destroyed at exit
    return registry;
}

void InternalInstrumentRegistry::add (Entry entry)
{
    auto it = entries.find (entry.id);
    if (it == entries.end())
    {
        // The key is a copy of its own, so it does not depend on entry.id while entry is moved
        // into the same node.
        const auto id = entry.id;
        entries.emplace (id, std::move (entry));
        return;
    }
    auto& e = it->second;
    e.name = std::move (entry.name);
    e.displayName = std::move (entry.displayName);
    e.category = std::move (entry.category);
    e.tag = std::move (entry.tag);
    e.available = entry.available;
    e.panelHeight = entry.panelHeight;
    e.factory = std::move (entry.factory);
}

std::unique_ptr<InternalInstrumentProcessor> InternalInstrumentRegistry::create (const juce::String& id) const
{
    const auto it = entries.find (id);
    // An unknown id and an entry without a factory both give a null pointer.
    if (it == entries.end() || !it->second.factory)
        return {};
    return it->second.factory();
}

juce::String InternalInstrumentRegistry::nameForId (const juce::String& id) const
{
    const auto it = entries.find (id);
    return it != entries.end() ? it->second.name : id;
}

std::vector<std::pair<juce::String, juce::String>> InternalInstrumentRegistry::listAvailable() const
{
    std::vector<std::pair<juce::String, juce::String>> list;
    // The map is sorted, so the list comes out in id order.
    for (const auto& [id, e] : entries)
        if (e.available)
            list.emplace_back (id, e.displayName.isNotEmpty() ? e.displayName : e.name);
    return list;
}
