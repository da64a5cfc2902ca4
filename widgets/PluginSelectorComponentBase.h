#pragma once

#include "widgets/PluginTypeFilter.h"
#include "widgets/SelectorComponentBase.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

// The device pickers' search rule: an empty query, or the name or a keyword
// containing it (the query is trimmed and lower case).
inline bool pluginOptionMatches (const juce::String& name, const juce::StringArray& keywords,
                                 const juce::String& query)
{
    if (query.isEmpty() || name.toLowerCase().contains (query))
        return true;
    for (const auto& keyword : keywords)
        if (keyword.toLowerCase().contains (query))
            return true;
    return false;
}

namespace Virodad
{
// The device pickers' filter: a real entry (kind 0 is none), starred when
// only starred ones are shown, let through by the type filter, and matching
// the query.
inline bool passesDeviceFilters (int kind, bool starred, bool builtIn, const juce::String& source,
                                 const juce::String& name, const juce::StringArray& tags, bool starredOnly,
                                 const PluginTypeFilter* typeFilter, const juce::String& query)
{
    return kind != 0 && (!starredOnly || starred) && (typeFilter == nullptr || typeFilter->isTypeShown (builtIn, source))
           && pluginOptionMatches (name, tags, query);
}
} // namespace Virodad

// What the device pickers (instruments, effects, MIDI effects) share on top
// of the selector: their options with star keys, the type-chip filter row,
// the star toggle and the one-shot hand-over of a choice. Option needs kind,
// name, path, starKey and starred. Message thread only.
template <typename Option>
class PluginSelectorComponentBase : public SelectorComponentBase
{
public:
    bool isItemStarred (int item) override { return valid (item) && options[(size_t) item].starred; }

    bool canStarItem (int item) override { return canStar (item); }
    // A valid entry with a star key, while someone listens for star changes.
    virtual bool canStar (int item)
    {
        return valid (item) && onStarToggled != nullptr && options[(size_t) item].starKey.isNotEmpty();
    }

    bool toggleItemStar (int item) override
    {
        if (!canStar (item))
            return false;
        auto& option = options[(size_t) item];
        const bool was = option.starred;
        onStarToggled (option.starKey);
        option.starred = !was;
        // A lost star leaves the starred-only list at once.
        if (starFilterOn && was)
            rebuildEntries();
        else
            repaint();
        return option.starred;
    }

    bool hasFilterRow() override { return typeFilter.getTypes().size() > 1; }

    void layoutFilterRow (juce::Rectangle<int> area) override
    {
        typeFilter.setBounds (area.withWidth (juce::jlimit (0, juce::jmax (0, area.getWidth()),
                                                            typeFilter.getPreferredWidth())));
    }

    virtual bool isBuiltInOption (int item) const = 0;

    const std::vector<Option>& getOptions() const noexcept { return options; }
    Virodad::PluginTypeFilter& getTypeFilter() noexcept { return typeFilter; }

protected:
    PluginSelectorComponentBase (std::vector<Option> o, bool starredOnly, std::function<void (bool)> onStarredOnlyChanged,
                                 std::function<void (const juce::String&)> starToggled,
                                 std::function<void (const juce::String&)> hiddenTypesChanged)
        : SelectorComponentBase (true, starredOnly, std::move (onStarredOnlyChanged), true), options (std::move (o)),
          onStarToggled (std::move (starToggled)), onHiddenTypesChanged (std::move (hiddenTypesChanged))
    {
    }

    // Called by the subclass constructor, once isBuiltInOption answers.
    void initTypeFilter (const juce::String& hiddenTypes)
    {
        std::set<juce::String> present;
        for (int i = 0; i < (int) options.size(); ++i)
            if (const auto label = Virodad::PluginTypeFilter::typeLabelForPath (isBuiltInOption (i),
                                                                                options[(size_t) i].path);
                label.isNotEmpty())
                present.insert (label);
        typeFilter.setAvailableTypes (present);
        typeFilter.setHiddenTypes (hiddenTypes);
        typeFilter.onChange = [this]
        {
            if (onHiddenTypesChanged != nullptr)
                onHiddenTypesChanged (typeFilter.getHiddenTypesString());
            resetLayoutAndRebuild();
        };
        addChildComponent (typeFilter);
        typeFilter.setVisible (hasFilterRow());
    }

    // The star filter, the type chips and the search, for option `item`.
    bool passesFilters (int item, const juce::String& query) const
    {
        const auto& option = options[(size_t) item];
        return Virodad::passesDeviceFilters (option.kind, option.starred, isBuiltInOption (item), option.path, option.name,
                                             option.keywords, starFilterOn, &typeFilter, query);
    }

    // The callback is taken out first: closing may delete the picker.
    template <typename Selection>
    void handOver (std::function<void (const Selection&)>& callback, const Selection& selection)
    {
        auto taken = std::exchange (callback, nullptr);
        dismissEnclosingCallOutBox (this);
        if (taken != nullptr)
            taken (selection);
    }

    bool valid (int item) const noexcept { return item >= 0 && item < (int) options.size(); }

    std::vector<Option> options;
    Virodad::PluginTypeFilter typeFilter;

private:
    std::function<void (const juce::String&)> onStarToggled;
    std::function<void (const juce::String&)> onHiddenTypesChanged;
};
