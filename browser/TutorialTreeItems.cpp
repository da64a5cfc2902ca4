#include "browser/TutorialTreeItems.h"

namespace Virodad::Browser
{
TutorialsRootItem::TutorialsRootItem (BrowserPanel& p)
    : StarredTreeItem (p, "tutorials-root", juce::translate ("Tutorials"), "", true)
{
}

bool TutorialsRootItem::nameMatches (const BrowserPanel& p, const juce::String& name)
{
    return p.getSearchText().isEmpty() || juce::translate (name).toLowerCase().contains (p.getSearchText());
}

void TutorialsRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void TutorialsRootItem::rebuildChildren()
{
    clearSubItems();
    for (const auto& name : panel.getTutorials())
        if (nameMatches (panel, name))
            addSubItem (new TutorialLeafItem (panel, name));
}

TutorialLeafItem::TutorialLeafItem (BrowserPanel& p, const juce::String& name)
    : StarredTreeItem (p, "tutorial-" + name, juce::translate (name), ""), tutorialName (name)
{
}
} // namespace Virodad::Browser
