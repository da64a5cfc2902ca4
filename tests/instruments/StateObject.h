#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

// A JSON object holding the given keys, for engine setState tests.
inline juce::var stateWith (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [k, v] : values)
        o->setProperty (k, v);
    return juce::var (o);
}
