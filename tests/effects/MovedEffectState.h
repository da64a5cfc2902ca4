/*
 * Builds a state that differs from an effect's default, by creating a processor from its registry
 * entry and changing the properties of its state one by one.
 */
#pragma once

#include "effects/framework/InternalEffectRegistry.h"

#include <cmath>

namespace VirodadTest
{
// Another state: every number of the default state times `factor`, every switch flipped.
inline juce::var movedState (const InternalEffectRegistry::Entry& entry, double factor)
{
    // The factory may return null. That, or a state that is not an object, ends in a void var,
    // which callers must expect.
    auto processor = entry.processorFactory();
    const auto state = processor != nullptr ? processor->getState() : juce::var();
    auto* object = state.getDynamicObject();
    if (object == nullptr)
        return {};
    auto* moved = new juce::DynamicObject();
    for (const auto& property : object->getProperties())
    {
        // Zero stays zero under any finite factor. Whole numbers are rounded, so 5 x 1.5 = 7.5
        // becomes 8. Nested arrays and objects are passed on unscaled.
        const auto& v = property.value;
        if (property.name.toString() == "stateVersion")
            moved->setProperty (property.name, v);
        else if (v.isBool())
            moved->setProperty (property.name, !(bool)v);
        else if (v.isInt() || v.isInt64())
            moved->setProperty (property.name, (int)std::lround ((double)v * factor));
        else if (v.isDouble())
            moved->setProperty (property.name, (double)v * factor);
        else
            moved->setProperty (property.name, v);
    }
    return juce::var (moved);
}
} // namespace VirodadTest
