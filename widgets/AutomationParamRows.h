#pragma once

// The rows of the searchable parameter picker: options grouped under their
// group and sub-group headers, filtered by every word of the search text.
// Plain values, any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
struct AutomationParamOption
{
    juce::String id, name, group;
    bool highlighted = false, ticked = false, passThrough = false, searchId = false;
    juce::String subgroup;
};

struct AutomationParamRow
{
    int kind = 2; // 0 group header, 1 sub-group header, 2 item, 3 separator
    int optionIndex = -1;
    juce::String text;
};

bool automationParamMatches (const AutomationParamOption& option, const juce::String& searchText);
std::vector<AutomationParamRow> buildAutomationParamRows (const std::vector<AutomationParamOption>& options,
                                                          const juce::String& searchText);
} // namespace Virodad
