/*
 * Reads a property through the value's dynamic object, if it has one.
 */
#include "Common/VarHelpers.h"

juce::var getVarProperty (const juce::var& value, const juce::Identifier& name)
{
    if (auto* object = value.getDynamicObject())
        return object->getProperty (name);
    return {};
}
