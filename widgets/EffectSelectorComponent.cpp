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
    : SelectorComponentBase (true, starredOnly, std::move (onStarredOnlyChanged), true),
      options (std::move (o)), onChosen (std::move (chosen)), onStarToggled (std::move (starToggled)),
      onHiddenTypesChanged (std::move (hiddenTypesChanged)), labels (std::move (sectionLabels))
{
    std::set<juce::String> present;
    for (const auto& option : options)
        present.insert (Virodad::PluginTypeFilter::typeLabelForPath (option.kind == 1, option.path));
    typeFilter.setAvailableTypes (present);
    typeFilter.setHiddenTypes (hiddenTypes);
    typeFilter.onChange = [this]
    {
        if (onHiddenTypesChanged != nullptr)
            onHiddenTypesChanged (typeFilter.getHiddenTypesString());
        rebuildEntries();
    };
    addChildComponent (typeFilter);
    typeFilter.setVisible (hasFilterRow());
    rebuildEntries();
}

bool EffectSelectorComponent::passes (const Option& option, const juce::String& query) const
{
    if (starFilterOn && !option.starred)
        return false;
    if (!typeFilter.isTypeShown (option.kind == 1, option.path))
        return false;
    if (query.isEmpty() || option.name.toLowerCase().contains (query))
        return true;
    for (const auto& keyword : option.keywords)
        if (keyword.toLowerCase().contains (query))
            return true;
    return false;
}

void EffectSelectorComponent::rebuildEntries()
{
    entries.clear();
    const auto query = getSearchText();
    if (isSortAlphabetical())
    {
        std::vector<int> order;
        for (int i = 0; i < (int) options.size(); ++i)
            if (passes (options[(size_t) i], query))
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
                if (option.kind != kind || !passes (option, query))
                    continue;
                if (!header)
                    entries.push_back ({0, -1, kind == 1 ? labels.builtIn : labels.plugins});
                header = true;
                entries.push_back ({2, i, option.name});
            }
        }
    }
    updateColumnCount();
}

bool EffectSelectorComponent::isItemEmphasised (int item)
{
    return item >= 0 && item < (int) options.size() && options[(size_t) item].kind == 1;
}

bool EffectSelectorComponent::isItemStarred (int item)
{
    return item >= 0 && item < (int) options.size() && options[(size_t) item].starred;
}

void EffectSelectorComponent::itemChosen (int item)
{
    selectItem (item);
}

bool EffectSelectorComponent::canStarItem (int item)
{
    return item >= 0 && item < (int) options.size() && onStarToggled != nullptr
           && options[(size_t) item].starKey.isNotEmpty();
}

void EffectSelectorComponent::toggleItemStar (int item)
{
    if (!canStarItem (item))
        return;
    auto& option = options[(size_t) item];
    option.starred = !option.starred;
    onStarToggled (option.starKey);
    if (starFilterOn && !option.starred)
        rebuildEntries();
    else
        repaint();
}

bool EffectSelectorComponent::hasFilterRow()
{
    return typeFilter.getTypes().size() > 1;
}

void EffectSelectorComponent::layoutFilterRow (juce::Rectangle<int> area)
{
    typeFilter.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), typeFilter.getPreferredWidth())));
}

void EffectSelectorComponent::selectItem (int index)
{
    if (index < 0 || index >= (int) options.size())
        return;
    const auto& option = options[(size_t) index];
    const Selection selection {option.kind, option.name, option.path, option.typeId, option.number};
    auto callback = std::exchange (onChosen, nullptr);
    dismissEnclosingCallOutBox (this);
    if (callback != nullptr)
        callback (selection);
}
