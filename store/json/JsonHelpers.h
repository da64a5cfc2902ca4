#pragma once

// Helpers shared by the project JSON writers and readers.

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// The property as it is (a payload), void when absent or when the value is no object.
inline juce::var jsonProperty (const juce::var& object, const char* key)
{
    return object.getProperty (key, {});
}

// Presence, whatever the value; older keys are read only when a newer one is absent.
inline bool hasJsonProperty (const juce::var& object, const char* key)
{
    auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key);
}

// A JSON array with write (item) for every item, in order; empty but never void.
template <typename Item, typename Write> juce::var listToVar (const std::vector<Item>& items, Write&& write)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int)items.size());

    for (const auto& item : items)
        array.add (write (item));

    return juce::var (std::move (array));
}

// read (element) for every element, in order; a value that is no array is an empty list.
template <typename Item, typename Read> std::vector<Item> listFromVar (const juce::var& value, Read&& read)
{
    std::vector<Item> items;

    if (const auto* array = value.getArray())
    {
        items.reserve ((size_t)array->size());

        for (const auto& element : *array)
            items.push_back (read (element));
    }

    return items;
}

// Array elements read with the tolerant property readers' rules.
juce::int64 int64FromElement (const juce::var& element, juce::int64 defaultValue);
double doubleFromElement (const juce::var& element, double defaultValue);
} // namespace VirodadStore
