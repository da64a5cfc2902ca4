/*
 * Looks up a type in the matching registry, builds a temporary editor through its factory and
 * returns the state that editor reports. Both functions share one template, as the two registries
 * have different entry types.
 */
#include "shell/FreshEffectState.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/ModulatableSlotComponent.h"

namespace
{
template <typename Entry>
juce::var stateOfNewEditor (const Entry* entry)
{
    if (entry == nullptr || !entry->editorFactory)
        return {};
    const auto editor = entry->editorFactory();
    return editor != nullptr ? editor->getState() : juce::var();
}
} // namespace

juce::var freshEffectState (const juce::String& typeId)
{
    // Comes before the lookup, which can only find types already registered.
    registerAllInternalEffects();
    return stateOfNewEditor (InternalEffectRegistry::instance().findByTypeId (typeId));
}

juce::var freshMidiEffectState (const juce::String& typeId)
{
    registerAllInternalMidiEffects();
    return stateOfNewEditor (InternalMidiEffectRegistry::instance().findByTypeId (typeId));
}
