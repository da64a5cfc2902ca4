#include "widgets/InstrumentOptions.h"

#include "Common/DeviceStarKey.h"

namespace Virodad::InstrumentOptions
{
juce::String instrumentStarKey (const PluginMenuEntry& entry)
{
    return deviceStarKey ("instrument", entry.name, entry.path);
}

std::vector<Option> buildOptions (const std::vector<std::pair<juce::String, juce::String>>& builtIns,
                                  const std::vector<PluginMenuEntry>& entries, const std::set<juce::String>& favourites)
{
    std::vector<Option> options;
    for (const auto& [id, displayName] : builtIns)
    {
        Option o;
        o.kind = 2;
        o.name = displayName;
        o.id = id;
        o.starKey = deviceStarKey ("instrument", displayName, "internal-instrument:" + id);
        o.starred = favourites.count (o.starKey) > 0;
        options.push_back (o);
    }
    for (const auto& entry : entries)
    {
        Option o;
        o.kind = 1;
        o.name = entry.name;
        o.path = entry.path;
        o.index = entry.index;
        o.keywords = entry.categories;
        o.starKey = instrumentStarKey (entry);
        o.starred = favourites.count (o.starKey) > 0;
        options.push_back (o);
    }
    return options;
}
} // namespace Virodad::InstrumentOptions
