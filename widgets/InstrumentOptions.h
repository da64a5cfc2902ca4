#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <utility>
#include <vector>

// The options of the instrument picker (built-in instruments first, then the
// hosted plug-ins) and the key a plug-in is kept under in the favourites.
namespace Virodad::InstrumentOptions
{
struct PluginMenuEntry
{
    juce::String name, path, type;
    juce::StringArray categories;
    int index = 0;
};

struct Option
{
    int kind = 0; // 2 built-in, 1 hosted plug-in, 0 placeholder
    juce::String name, path, id;
    int index = 0;
    juce::String category; // built-ins only; empty lists under "Other"
    juce::String subtitle;
    juce::StringArray keywords;
    juce::String starKey;
    bool starred = false;
};

juce::String instrumentStarKey (const PluginMenuEntry& entry);

} // namespace Virodad::InstrumentOptions

// What the instrument picker reports when an entry is chosen (namespace level
// so that callers can declare it ahead; the picker calls it its Selection).
struct InstrumentSelectorSelection
{
    int kind = 0; // 0 nothing, 1 hosted plug-in, 2 built-in
    juce::String path, id, name;
    int index = 0;
};
