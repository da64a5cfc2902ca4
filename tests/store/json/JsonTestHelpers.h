#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace VirodadStoreTest
{
// The object's property names in their stored (written) order.
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* dynamicObject = object.getDynamicObject())
        for (const auto& property : dynamicObject->getProperties())
            keys.add (property.name.toString());

    return keys;
}

inline juce::StringArray keyList (std::initializer_list<const char*> keys)
{
    juce::StringArray result;

    for (const auto* key : keys)
        result.add (key);

    return result;
}

inline juce::var parseJson (const char* text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text));
}

inline bool hasKey (const juce::var& object, const char* key)
{
    auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key);
}
} // namespace VirodadStoreTest
