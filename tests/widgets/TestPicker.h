/*
 * Supplies a small concrete picker and a maker of numbered items, so the selector base can be
 * exercised with plain data. The base asks for its rows through rebuildEntries, which filters the
 * items and writes rows that refer back to them by index. Choices, star filter changes and
 * rebuilds are kept in public members for a test to read.
 */
#pragma once

#include "widgets/SelectorComponentBase.h"

#include <functional>
#include <set>

// A picker over named items in groups, as the device pickers list them:
// search on names, starred-only, A-Z or grouped order.
class TestPicker : public SelectorComponentBase
{
public:
    struct Item
    {
        juce::String name, group;
        bool starred = false;
        bool canStar = true;
        juce::String tag;
    };

    // The base is constructed before the members here, so the callback given to it must not run
    // until construction is over. The first rebuild waits for the body, when the items are in
    // place.
    explicit TestPicker (std::vector<Item> options, bool withSort = true)
        : SelectorComponentBase (true, false, [this] (bool on) { starFilterChanges.push_back (on); }, withSort),
          items (std::move (options))
    {
        rebuildEntries();
    }

    void rebuildEntries() override
    {
        ++rebuilds;
        entries.clear();
        const auto query = getSearchText();
        // Only the name is lower-cased, so a query matches just when it is in lower case itself.
        auto passes = [&] (const Item& i)
        { return (!starFilterOn || i.starred) && (query.isEmpty() || i.name.toLowerCase().contains (query)); };
        if (isSortAlphabetical())
        {
            // Sorts indices and leaves the items alone, because a row's index must keep pointing
            // at the same item. The stable sort keeps equal names in item order.
            std::vector<int> order;
            for (int i = 0; i < (int) items.size(); ++i)
                if (passes (items[(size_t) i]))
                    order.push_back (i);
            std::stable_sort (order.begin(), order.end(), [this] (int a, int b)
                              { return items[(size_t) a].name.compareNatural (items[(size_t) b].name) < 0; });
            for (int i : order)
                entries.push_back ({2, i, items[(size_t) i].name});
        }
        else
        {
            // The set gives each group once and in sorted order, whatever the order of the items.
            std::set<juce::String> groups;
            for (const auto& i : items)
                groups.insert (i.group);
            for (const auto& group : groups)
            {
                bool header = false;
                for (int i = 0; i < (int) items.size(); ++i)
                    if (items[(size_t) i].group == group && passes (items[(size_t) i]))
                    {
                        // The heading waits for the first item that passes, so a group filtered
                        // down to nothing leaves no heading behind. Its index is -1 because it
                        // stands for no item.
                        if (!header)
                            entries.push_back ({1, -1, group});
                        header = true;
                        entries.push_back ({2, i, items[(size_t) i].name});
                    }
            }
        }
        updateColumnCount();
    }

    bool isItemEmphasised (int item) override { return items[(size_t) item].group == "Built-in"; }
    bool isItemStarred (int item) override { return items[(size_t) item].starred; }
    void itemChosen (int item) override
    {
        chosen.push_back (item);
        dismissEnclosingCallOutBox (this);
    }
    bool canStarItem (int item) override { return items[(size_t) item].canStar; }
    // Returns the new star state, or false for an item that cannot be starred. Only removing a
    // star under the filter needs new rows, since that item no longer passes.
    bool toggleItemStar (int item) override
    {
        if (!canStarItem (item))
            return false;
        const bool was = items[(size_t) item].starred;
        items[(size_t) item].starred = !was;
        if (starFilterOn && was)
            rebuildEntries();
        return !was;
    }
    juce::String getItemTag (int item) override { return items[(size_t) item].tag; }

    std::vector<Item> items;
    std::vector<int> chosen;
    std::vector<bool> starFilterChanges;
    int rebuilds = 0;
};

// Names count from 1 and groups from 0: four items in two groups put Instrument 1 and 3 in Group
// 0, and 2 and 4 in Group 1. Every third item from the first has a tag. The group count must not
// be zero, as it is a divisor.
inline std::vector<TestPicker::Item> numberedItems (int count, int groups = 1)
{
    std::vector<TestPicker::Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back ({"Instrument " + juce::String (i + 1), "Group " + juce::String (i % groups), false, true,
                          i % 3 == 0 ? "VST3" : ""});
    return items;
}
