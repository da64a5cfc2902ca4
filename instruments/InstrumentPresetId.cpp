/*
 * Looks an instrument id up in the registry; an unknown id or an empty tag returns the id
 * unchanged.
 */
#include "instruments/InstrumentPresetId.h"

#include "instruments/InternalInstrumentRegistry.h"

juce::String resolveInstrumentPresetId (const juce::String& instrumentId)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    if (const auto it = registry.find (instrumentId); it != registry.end() && it->second.tag.isNotEmpty())
        return it->second.tag;
    return instrumentId;
}
