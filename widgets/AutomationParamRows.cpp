/*
 * Turns a flat list of options and a search text into the rows a picker draws. One function tests
 * a single option against the text; the other walks the options in order and inserts headers and
 * separators where the group or sub-group changes. Only neighbours that pass the filter are
 * compared, so a group split up in the list gets its header again.
 */
#include "widgets/AutomationParamRows.h"

namespace Virodad
{
bool automationParamMatches (const AutomationParamOption& option, const juce::String& searchText)
{
    const auto filter = searchText.trim().toLowerCase();
    if (filter.isEmpty())
        return true;
    // The newlines keep a word from matching across two fields: name "Cut" and group "Off" do not
    // match "cutoff".
    auto haystack = (option.name + "\n" + option.group + "\n" + option.subgroup).toLowerCase();
    if (option.searchId)
        haystack << "\n" << option.id.toLowerCase();
    juce::StringArray words;
    words.addTokens (filter, " \t", "");
    words.removeEmptyStrings();
    for (const auto& w : words)
        if (!haystack.contains (w))
            return false;
    return true;
}

std::vector<AutomationParamRow> buildAutomationParamRows (const std::vector<AutomationParamOption>& options,
                                                          const juce::String& searchText)
{
    std::vector<AutomationParamRow> rows;
    bool first = true, itemsAdded = false, lastChangeToEmpty = false;
    juce::String group, subgroup;
    for (size_t i = 0; i < options.size(); ++i)
    {
        const auto& o = options[i];
        if (!automationParamMatches (o, searchText))
            continue;
        if (first || o.group != group)
        {
            group = o.group;
            // A new group forgets the sub-group, so the same sub-group name gets a header again
            // under it.
            subgroup = {};
            if (group.isNotEmpty())
            {
                rows.push_back ({0, -1, group.toUpperCase()});
                lastChangeToEmpty = false;
            }
            else
            {
                if (itemsAdded && !lastChangeToEmpty)
                    rows.push_back ({3, -1, {}});
                lastChangeToEmpty = true;
            }
        }
        first = false;
        if (o.subgroup != subgroup)
        {
            // Going from a sub-group to none within one group needs a separator, or the loose
            // items would seem to belong to the sub-group above.
            const bool hadSubgroup = subgroup.isNotEmpty();
            subgroup = o.subgroup;
            if (subgroup.isNotEmpty())
                rows.push_back ({1, -1, subgroup});
            else if (hadSubgroup)
                rows.push_back ({3, -1, {}});
        }
        // i counts the unfiltered list, so the row still finds its option when earlier ones were
        // filtered out.
        rows.push_back ({2, (int) i, o.name + (o.highlighted ? " *" : "")});
        itemsAdded = true;
    }
    if (rows.empty())
        rows.push_back ({0, -1, "(no matches)"});
    return rows;
}
} // namespace Virodad
