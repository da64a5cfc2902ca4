#pragma once

#include "widgets/SelectorComponentBase.h"

#include <map>
#include <vector>

// A picker's items under one header per category, the categories in their
// exact (case-sensitive) order and "Other", with the uncategorised, last.
template <typename CategoryOf, typename NameOf>
void appendByCategory (std::vector<SelectorComponentBase::Entry>& out, const std::vector<int>& items, CategoryOf categoryOf,
                       NameOf nameOf)
{
    std::map<juce::String, std::vector<int>> groups;
    std::vector<int> other;
    for (const int i : items)
    {
        const juce::String category = categoryOf (i);
        (category.isEmpty() || category == "Other" ? other : groups[category]).push_back (i);
    }
    const auto append = [&] (const juce::String& name, const std::vector<int>& members)
    {
        out.push_back ({1, -1, name});
        for (const int i : members)
            out.push_back ({2, i, nameOf (i)});
    };
    for (const auto& [name, members] : groups)
        append (name, members);
    if (!other.empty())
        append ("Other", other);
}
