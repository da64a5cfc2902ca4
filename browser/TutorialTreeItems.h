#pragma once

// The Library tab's tutorials: a root that lists the browser's lesson names
// that pass the search, and one row per lesson. Message thread.

#include "browser/BrowserTreeItems.h"

namespace Virodad::Browser
{
class TutorialsRootItem : public ToggleOnClickTreeItem
{
public:
    explicit TutorialsRootItem (BrowserPanel& panel);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "tutorials-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Tutorials"); }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void rebuildChildren();
    // Whether the name passes the browser's search (its translation, lower-cased).
    static bool nameMatches (const BrowserPanel& panel, const juce::String& name);
};

// A tutorial lesson; activating it starts the lesson.
class TutorialLeafItem : public juce::TreeViewItem
{
public:
    TutorialLeafItem (BrowserPanel& panel, const juce::String& name);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "tutorial-" + tutorialName; }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return juce::translate (tutorialName); }
    void paintItem (juce::Graphics&, int width, int height) override;
    const juce::String& getTutorialName() const noexcept { return tutorialName; }

private:
    BrowserPanel& panel;
    juce::String tutorialName;
};
} // namespace Virodad::Browser
