/*
 * Shows a searchable list grouped under category headers and reports a chosen or starred entry
 * through callbacks. sfzEntries holds the full list, and rebuildRows derives the visible rows from
 * it, each item row carrying its index in sfzEntries. The item methods look the entry up by that
 * index, so a change to the list's order or size needs a rebuild.
 */
#include "instrumentpanels/sfz/SfzSelectorComponent.h"

#include <utility>

SfzSelectorComponent::SfzSelectorComponent (std::vector<Entry> entries, bool showStarredOnly,
                                            std::function<void (bool)> onStarFilterChanged,
                                            std::function<void (const juce::String&)> chosen,
                                            std::function<void (const juce::String&)> starToggled)
    : SelectorComponentBase (true, showStarredOnly, std::move (onStarFilterChanged), false),
      sfzEntries (std::move (entries)), onChosen (std::move (chosen)), onStarToggled (std::move (starToggled))
{
    // Must come before the measurements below, which depend on the rows and the column count.
    rebuildRows();
    // A list lower than it is wide keeps a margin at its right; so does one
    // that scrolls, or its scroll bar would cover the last column's stars.
    const int listWidth = getColumnsUsed() * cellWidth;
    const bool scrolls = getContentHeight() > getVisibleHeight();
    setExtraMargin (getContentHeight() < listWidth || scrolls ? 10 : 0);
}

void SfzSelectorComponent::rebuildRows()
{
    const auto query = getSearchText();
    entries.clear();
    if (query.isEmpty() && !starFilterOn)
        for (int i = 0; i < (int) sfzEntries.size(); ++i)
            if (sfzEntries[(size_t) i].noneEntry)
            {
                entries.push_back ({2, i, sfzEntries[(size_t) i].displayName});
                break;
            }
    bool anyKept = false;
    juce::String lastCategory;
    for (int i = 0; i < (int) sfzEntries.size(); ++i)
    {
        const auto& e = sfzEntries[(size_t) i];
        if (e.noneEntry || (starFilterOn && !e.starred))
            continue;
        // Only the entry's texts are lowered here, so the search text has to be lower case
        // already.
        if (query.isNotEmpty() && !e.displayName.toLowerCase().contains (query)
            && !e.category.toLowerCase().contains (query))
            continue;
        // Entries are not sorted here: categories A, B, A give three headers. anyKept makes sure a
        // first entry with an empty category still gets its OTHER header, as lastCategory starts
        // out empty too.
        if (!anyKept || e.category != lastCategory)
        {
            entries.push_back ({1, -1, e.category.isEmpty() ? juce::String ("OTHER") : e.category.toUpperCase()});
            lastCategory = e.category;
        }
        anyKept = true;
        entries.push_back ({2, i, e.displayName});
    }
    if (entries.empty())
        entries.push_back ({0, -1, "(no matches)"});
    updateColumnCount();
}

void SfzSelectorComponent::replaceEntries (std::vector<Entry> entries)
{
    sfzEntries = std::move (entries);
    rebuildRows();
    repaint();
}

bool SfzSelectorComponent::isItemStarred (int index)
{
    return valid (index) && sfzEntries[(size_t) index].starred;
}

void SfzSelectorComponent::itemChosen (int index)
{
    if (!valid (index))
        return;
    // A copy, because the entry may be gone with the component once the box is dismissed.
    const auto path = sfzEntries[(size_t) index].path;
    // Taken out first: it runs once, and this component may be gone when it does.
    auto callback = std::exchange (onChosen, nullptr);
    dismissEnclosingCallOutBox (this);
    if (callback != nullptr)
        callback (path);
}

bool SfzSelectorComponent::canStarItem (int index)
{
    return valid (index) && onStarToggled != nullptr && sfzEntries[(size_t) index].starKey.isNotEmpty();
}

bool SfzSelectorComponent::toggleItemStar (int index)
{
    if (!canStarItem (index))
        return false;
    auto& e = sfzEntries[(size_t) index];
    onStarToggled (e.starKey);
    const bool wasStarred = e.starred;
    e.starred = !e.starred;
    // Under the star filter an unstarred entry must leave the list; otherwise the rows stay and
    // only the star is redrawn.
    if (starFilterOn && wasStarred)
        rebuildRows();
    else
        repaint();
    return e.starred;
}
