#include "widgets/EffectSelectorComponent.h"

#include <algorithm>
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
    initTypeFilter (hiddenTypes);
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
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b)
                          { return options[(size_t) a].name.compareNatural (options[(size_t) b].name) < 0; });
        for (int i : order)
            entries.push_back ({2, i, options[(size_t) i].name});
        if (entries.empty())
            entries.push_back ({0, -1, "(no matches)"});
    }
    else
    {
        for (const int kind : {1, 2})
        {
            bool header = false;
            for (int i = 0; i < (int) options.size(); ++i)
            {
                const auto& option = options[(size_t) i];
                if (option.kind != kind || !passesFilters (i, query))
                    continue;
                if (!header)
                    entries.push_back ({0, -1, kind == 1 ? labels.builtIn : labels.plugins});
                header = true;
                entries.push_back ({2, i, option.name});
            }
        }
        if (entries.empty())
            entries.push_back ({0, -1, "(no matches)"});
    }
    updateColumnCount();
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
    handOver (onChosen, Selection{option.kind, option.name, option.path, option.typeId, option.number});
}
