/*
 * Copies a state before dropping its name, leaving the caller's object intact; a non-object comes
 * back unchanged.
 */
#include "instrumentpanels/common/FactoryPresets.h"


namespace Virodad
{
juce::var initPresetFromState (const juce::var& defaultState)
{
    auto* object = defaultState.getDynamicObject();
    if (object == nullptr)
        return defaultState;
    auto copy = object->clone();
    copy->removeProperty ("presetName");
    return juce::var (copy.get());
}
} // namespace Virodad
