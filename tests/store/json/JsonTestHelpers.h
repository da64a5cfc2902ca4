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

// Puts keys into a written-key list right after `anchor`, for the optional keys
// that a fuller record adds to the keys always written. A missing anchor shows
// up in the list, so the comparison fails.
inline void insertKeysAfter (juce::StringArray& keys, const char* anchor, std::initializer_list<const char*> added)
{
    auto at = keys.indexOf (anchor);
    if (at < 0)
    {
        keys.add ("<no key " + juce::String (anchor) + ">");
        return;
    }
    for (const auto* key : added)
        keys.insert (++at, key);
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

#include <gtest/gtest.h>

namespace VirodadStoreTest
{
// Compares two JSON trees: the same keys in the same order, arrays element by
// element, leaves by kind (void, bool, text, number) and value, so 1 and 1.0
// are equal but 1 and true are not. Reports the first
// difference of every branch with its path.
inline void expectSameJson (const juce::var& actual, const juce::var& expected, const juce::String& path = "$")
{
    // Before the object test: juce::var calls an array an object too.
    if (expected.isArray())
    {
        ASSERT_TRUE (actual.isArray()) << path << " is no array";
        ASSERT_EQ (actual.size(), expected.size()) << path;

        for (int i = 0; i < expected.size(); ++i)
            expectSameJson (actual[i], expected[i], path + "[" + juce::String (i) + "]");
        return;
    }

    if (expected.isObject())
    {
        ASSERT_TRUE (actual.isObject() && !actual.isArray()) << path << " is no object";
        ASSERT_EQ (keysOf (actual).joinIntoString (","), keysOf (expected).joinIntoString (",")) << path;

        for (const auto& key : keysOf (expected))
            expectSameJson (actual[juce::Identifier (key)], expected[juce::Identifier (key)], path + "." + key);
        return;
    }

    const auto kind = [] (const juce::var& v) { return v.isVoid() ? 0 : v.isBool() ? 1 : v.isString() ? 2 : 3; };

    EXPECT_TRUE (kind (actual) == kind (expected) && actual == expected)
        << path << ": " << juce::JSON::toString (actual).toStdString() << " instead of "
        << juce::JSON::toString (expected).toStdString();
}
} // namespace VirodadStoreTest
