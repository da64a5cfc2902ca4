#pragma once

// The Library tab's tutorials: a root that lists the browser's lesson names
// that pass the search, and one row per lesson. Message thread.

#include "browser/BrowserTreeItems.h"

namespace Virodad::Browser
{
class TutorialsRootItem : public StarredTreeItem
{
public:
    explicit TutorialsRootItem (BrowserPanel& panel);
    void itemOpennessChanged (bool isNowOpen) override;
    void rebuildChildren();
    // Whether the name passes the browser's search (its translation, lower-cased).
    static bool nameMatches (const BrowserPanel& panel, const juce::String& name);
};

// A tutorial lesson; activating it starts the lesson.
class TutorialLeafItem : public StarredTreeItem
{
public:
    TutorialLeafItem (BrowserPanel& panel, const juce::String& name);
    const juce::String& getTutorialName() const noexcept { return tutorialName; }

private:
    juce::String tutorialName;
};
} // namespace Virodad::Browser
