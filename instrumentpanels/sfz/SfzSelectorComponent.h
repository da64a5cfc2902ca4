#pragma once

#include "widgets/SelectorComponentBase.h"

#include <functional>
#include <vector>

// The searchable, starrable list an orchestra layer's SFZ file is chosen
// from, shown in a call-out. Rows: "(None)" first (without a query or star
// filter), category headers in upper case ("OTHER" for none), the items, or
// "(no matches)". Message thread only.
class SfzSelectorComponent : public SelectorComponentBase
{
public:
    struct Entry
    {
        juce::String category, displayName, path, starKey;
        bool starred = false, noneEntry = false;
    };

    SfzSelectorComponent (std::vector<Entry> entries, bool showStarredOnly, std::function<void (bool)> onStarFilterChanged,
                          std::function<void (const juce::String& path)> onChosen,
                          std::function<void (const juce::String& starKey)> onStarToggled);

    // The base's rebuild: the rows from the entries.
    void rebuildEntries() override { rebuildRows(); }
    void rebuildRows();
    bool isItemEmphasised (int) override { return false; }
    bool isItemStarred (int entryIndex) override;
    void itemChosen (int entryIndex) override;
    bool canStarItem (int entryIndex) override;
    // Returns the new starred state (false when it cannot be starred).
    bool toggleItemStar (int entryIndex) override;

    const std::vector<Entry>& getSfzEntries() const noexcept { return sfzEntries; }
    // A newer list while the pop-up is open: the query, the star filter and
    // the columns of the first layout stay.
    void replaceEntries (std::vector<Entry> entries);

private:
    bool valid (int index) const noexcept { return index >= 0 && index < (int) sfzEntries.size(); }

    std::vector<Entry> sfzEntries;
    std::function<void (const juce::String&)> onChosen, onStarToggled;
};
