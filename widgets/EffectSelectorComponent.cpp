/*
 * Turns the picker's options into display rows and hands the chosen option to the owner. The
 * constructor settles labels and tags first, then builds the rows; each rebuild starts from an
 * empty list and applies the current search and filters. A row of kind 0 is a header or message
 * with index -1, while kind 2 carries an index into options. Sorting and filtering reorder only
 * these indices, so tags, emphasis and the final choice all look up the same unchanged options
 * list.
 */
#include "widgets/EffectSelectorComponent.h"

#include "Common/EditorRoutines.h"
#include "widgets/SelectorCategoryGroups.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

EffectSelectorComponent::EffectSelectorComponent (std::vector<Option> o, bool starredOnly,
                                                  std::function<void (bool)> onStarredOnlyChanged,
                                                  std::function<void (const Selection&)> chosen,
                                                  std::function<void (const juce::String&)> starToggled,
                                                  const juce::String& hiddenTypes,
                                                  std::function<void (const juce::String&)> hiddenTypesChanged,
                                                  SectionLabels sectionLabels)
    : PluginSelectorComponentBase (std::move (o), starredOnly, std::move (onStarredOnlyChanged),
                                   std::move (starToggled), std::move (hiddenTypesChanged)),
      onChosen (std::move (chosen)), labels (std::move (sectionLabels))
{
    // An owner that names no section gets the usual headers.
    if (labels.builtIn.isEmpty())
        labels.builtIn = "INTERNAL EFFECTS";
    if (labels.plugins.isEmpty())
        labels.plugins = "PLUGIN EFFECTS";
    std::vector<Virodad::SelectorEntryForBadge> forTags;
    forTags.reserve (options.size());
    // Every option gets an entry, built-ins included, because getItemTag looks a tag up by option
    // index.
    for (const auto& option : options)
        forTags.push_back ({option.kind == 2, option.name, option.path});
    formatTags = Virodad::formatBadgesForDuplicateNames (forTags);
    initTypeFilter (hiddenTypes);
    // Comes last, since the section headers are taken from the labels settled above.
    rebuildEntries();
}

bool EffectSelectorComponent::isBuiltInOption (int item) const
{
    return valid (item) && options[(size_t) item].kind == 1;
}

void EffectSelectorComponent::rebuildEntries()
{
    entries.clear();
    const auto query = getSearchText();
    if (isSortAlphabetical())
    {
        std::vector<int> order;
        for (int i = 0; i < (int) options.size(); ++i)
            if (passesFilters (i, query))
                order.push_back (i);
        // Natural order puts "Delay 2" before "Delay 10"; the stable sort keeps options of equal
        // name in their original order.
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b)
                          { return options[(size_t) a].name.compareNatural (options[(size_t) b].name) < 0; });
        // This mode mixes built-ins and plug-ins in one list without section headers.
        for (int i : order)
            entries.push_back ({2, i, options[(size_t) i].name});
        if (entries.empty())
            entries.push_back ({0, -1, "(no matches)"});
    }
    else
    {
        appendBuiltIns (query);
        bool header = false;
        for (int i = 0; i < (int) options.size(); ++i)
        {
            const auto& option = options[(size_t) i];
            if (option.kind != 2 || !passesFilters (i, query))
                continue;
            // exchange returns the old flag, so the header goes in once, just before the first
            // plug-in that passes; with none passing there is no header.
            if (!std::exchange (header, true))
                entries.push_back ({0, -1, labels.plugins});
            entries.push_back ({2, i, option.name});
        }
        if (entries.empty())
            entries.push_back ({0, -1, "(no matches)"});
    }
    updateColumnCount();
}

// The built-ins under their header; when any has a category, grouped under
// category headers in text order with "Other" (no category) last.
void EffectSelectorComponent::appendBuiltIns (const juce::String& query)
{
    std::vector<int> passing;
    bool categorised = false;
    for (int i = 0; i < (int) options.size(); ++i)
        if (options[(size_t) i].kind == 1)
        {
            // Judged over all built-ins, before filtering, so a search that leaves only
            // uncategorised ones still uses the grouped layout.
            categorised = categorised || options[(size_t) i].category.isNotEmpty();
            if (passesFilters (i, query))
                passing.push_back (i);
        }
    if (passing.empty())
        return;
    entries.push_back ({0, -1, labels.builtIn});
    if (!categorised)
    {
        for (const int i : passing)
            entries.push_back ({2, i, options[(size_t) i].name});
        return;
    }
    appendByCategory (entries, passing, [this] (int i) { return options[(size_t) i].category; },
                      [this] (int i) { return options[(size_t) i].name; });
}

juce::String EffectSelectorComponent::getItemTag (int item)
{
    // Header rows carry -1 and so get an empty tag.
    return item >= 0 && item < (int) formatTags.size() ? formatTags[(size_t) item] : juce::String();
}

bool EffectSelectorComponent::isItemEmphasised (int item)
{
    return item >= 0 && item < (int) options.size() && options[(size_t) item].kind == 1;
}

void EffectSelectorComponent::itemChosen (int item)
{
    selectItem (item);
}

void EffectSelectorComponent::selectItem (int index)
{
    if (index < 0 || index >= (int) options.size())
        return;
    const auto& option = options[(size_t) index];
    // Selection holds its own copies of the fields, so what the callback receives does not refer
    // to the options of a picker whose call-out is already closing.
    handOver (onChosen, Selection{option.kind, option.path, option.typeId, option.name, option.pluginUid});
}
