/*
 * Works by plain loops over the arguments and keeps nothing between calls.
 */
#include "Common/EditorRoutines.h"

#include "Common/PluginFormatName.h"

#include <map>
#include <set>

namespace Virodad
{
std::vector<juce::String> formatBadgesForDuplicateNames (const std::vector<SelectorEntryForBadge>& entries)
{
    // Distinct formats under each normalised name. Being a set, it counts two copies in one format
    // once, so they earn no badge.
    std::map<juce::String, std::set<juce::String>> formats;
    for (const auto& e : entries)
        if (const auto format = pluginFormatNameForPath (e.path); e.isPlugin && format.isNotEmpty())
            formats[e.name.trim().toLowerCase()].insert (format); // a path of no known format is none
    std::vector<juce::String> badges;
    badges.reserve (entries.size());
    for (const auto& e : entries)
    {
        // The lookup adds an empty set for a name not yet present, whose size 0 means no badge.
        const bool shown = e.isPlugin && formats[e.name.trim().toLowerCase()].size() >= 2;
        badges.push_back (shown ? pluginFormatNameForPath (e.path) : juce::String());
    }
    return badges;
}

int countWhiteKeys (int from, int to)
{
    int count = 0;
    for (int n = juce::jmax (from, 0); n <= juce::jmin (to, 127); ++n)
    {
        // Pitch class with C as 0: 60 to 72 counts 8 white keys. A reversed range never enters the
        // loop and gives 0.
        const int pc = n % 12;
        count += (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10) ? 0 : 1;
    }
    return count;
}

juce::StringArray midiDeviceIdentifiers (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray ids;
    for (const auto& d : devices)
        ids.add (d.identifier);
    return ids;
}
} // namespace Virodad
