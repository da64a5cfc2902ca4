/*
 * Turns a processor's parameters into flat entries and picks from them what the automation and
 * modulation lists offer. fromProcessor() joins the parameter array, which gives index and order,
 * with the group tree, which gives each path. The two offer functions differ only in the test they
 * hand to grouped(), which filters and orders. Modulation targets are built on top, after a cut to
 * the index range that can be modulated.
 */
#include "widgets/HostedParameterList.h"

#include <unordered_map>

namespace Virodad::HostedParameterList
{
namespace
{
// Maps each parameter to the path of its enclosing groups, such as "Osc 1 / Filter". The starting
// group's own name is left out, so parameters directly in it get an empty path. A group with a
// blank name goes by its ID.
void walk (const juce::AudioProcessorParameterGroup& group, const juce::String& path,
           std::unordered_map<const juce::AudioProcessorParameter*, juce::String>& paths)
{
    for (const auto* node : group)
    {
        if (const auto* sub = node->getGroup())
        {
            const auto part = sub->getName().trim().isNotEmpty() ? sub->getName().trim() : sub->getID();
            walk (*sub, path.isEmpty() ? part : path + " / " + part, paths);
        }
        else if (const auto* p = node->getParameter())
        {
            paths[p] = path;
        }
    }
}

// The bypass does not count: when it is the only automatable parameter, the automatable marks are
// ignored and the lists do not shrink to almost nothing.
bool anyAutomatable (const std::vector<Entry>& entries)
{
    for (const auto& e : entries)
        if (e.automatable && !e.isBypass)
            return true;
    return false;
}

std::vector<Entry> grouped (const std::vector<Entry>& entries, const std::function<bool (const Entry&)>& keep)
{
    std::vector<Entry> ungrouped;
    // A vector, not a map, so groups keep the order of their first appearance: entries in groups
    // X, none, Y, X come out as none, X, X, Y.
    std::vector<std::pair<juce::String, std::vector<Entry>>> buckets;
    for (const auto& e : entries)
    {
        if (!keep (e))
            continue;
        if (e.group.isEmpty())
        {
            ungrouped.push_back (e);
            continue;
        }
        auto it = std::find_if (buckets.begin(), buckets.end(), [&] (const auto& b) { return b.first == e.group; });
        if (it == buckets.end())
            buckets.push_back ({e.group, {e}});
        else
            it->second.push_back (e);
    }
    for (auto& b : buckets)
        ungrouped.insert (ungrouped.end(), b.second.begin(), b.second.end());
    return ungrouped;
}

bool inUse (const std::function<bool (int)>& isInUse, int index)
{
    return isInUse && isInUse (index);
}
} // namespace

std::vector<Entry> fromProcessor (const juce::AudioProcessor& processor)
{
    std::unordered_map<const juce::AudioProcessorParameter*, juce::String> paths;
    walk (processor.getParameterTree(), {}, paths);
    const auto* bypass = const_cast<juce::AudioProcessor&> (processor).getBypassParameter();
    std::vector<Entry> entries;
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* p = parameters[i];
        // Skipping leaves a gap in the indices; an entry's index stays its position in the
        // processor's array, on which parameterId() builds.
        if (p == nullptr)
            continue;
        Entry e;
        e.index = i;
        e.name = p->getName (64).trim();
        if (e.name.isEmpty())
            e.name = juce::translate ("Parameter") + " " + juce::String (i + 1);
        if (auto it = paths.find (p); it != paths.end())
            e.group = it->second;
        e.automatable = p->isAutomatable();
        e.isBypass = p == bypass;
        entries.push_back (e);
    }
    return entries;
}

std::vector<Entry> fromPlugin (const juce::AudioPluginInstance& plugin)
{
    return fromProcessor (plugin);
}

std::vector<Entry> offeredForAutomation (const std::vector<Entry>& entries, const std::function<bool (int)>& isInUse)
{
    const bool any = anyAutomatable (entries);
    // A parameter already in use stays listed even if it is not automatable. An empty isInUse
    // means none is in use.
    return grouped (entries, [&] (const Entry& e) { return inUse (isInUse, e.index) || e.automatable || !any; });
}

std::vector<Entry> offeredForModulation (const std::vector<Entry>& entries, const std::function<bool (int)>& isInUse)
{
    const bool any = anyAutomatable (entries);
    return grouped (entries,
                    [&] (const Entry& e)
                    {
                        // Checked first, so even a bypass stays listed while it is in use.
                        if (inUse (isInUse, e.index))
                            return true;
                        if (e.isBypass)
                            return false;
                        return !(any && !e.automatable);
                    });
}

juce::String parameterId (int index)
{
    return "vst:" + juce::String (index);
}

std::vector<ModulationTarget> modulationTargetsOf (const std::vector<Entry>& entries, int modulatableCount,
                                                   const std::function<bool (int)>& isInUse)
{
    // The cut comes before the offer, so only parameters in range decide whether automatable marks
    // count, and one in use beyond the range is still left out.
    std::vector<Entry> inRange;
    for (const auto& e : entries)
        if (e.index >= 0 && e.index < modulatableCount)
            inRange.push_back (e);
    std::vector<ModulationTarget> targets;
    for (const auto& e : offeredForModulation (inRange, isInUse))
        targets.push_back ({parameterId (e.index), e.name, e.group, inUse (isInUse, e.index)});
    return targets;
}

std::vector<ModulationTarget> modulationTargets (const juce::AudioPluginInstance& plugin, int modulatableCount,
                                                 const std::function<bool (int)>& isInUse)
{
    return modulationTargetsOf (fromPlugin (plugin), modulatableCount, isInUse);
}
} // namespace Virodad::HostedParameterList
