#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ProjectPersistence
{
// One problem met while loading a project: a one-line title and a details text.
struct LoadIssue
{
    juce::String title;
    juce::String details;
};

using LoadIssueList = std::vector<LoadIssue>;
} // namespace ProjectPersistence

// Appends one issue; null list: nothing.
inline void addLoadIssue (ProjectPersistence::LoadIssueList* issues, const juce::String& title,
                          const juce::String& details)
{
    if (issues != nullptr)
        issues->push_back ({title, details});
}
