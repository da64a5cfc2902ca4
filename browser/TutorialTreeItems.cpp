/*
 * Fills the tutorials folder with one row per lesson name that the panel supplies and the search
 * lets through. Opening the root rebuilds its rows, deleting the old ones, so a changed search
 * shows at the next rebuild.
 */
#include "browser/TutorialTreeItems.h"

namespace Virodad::Browser
{
TutorialsRootItem::TutorialsRootItem (BrowserPanel& p) : ToggleOnClickTreeItem (&p) { setDrawsInLeftMargin (true); }

// An empty search passes each name. Otherwise the translated name is searched, so users type what
// they see on screen; the search text must already be lower case.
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
    // The old rows are already gone here, so without an owner the folder is left empty.
    if (owner == nullptr)
        return;
    for (const auto& name : owner->getTutorials())
        if (nameMatches (*owner, name))
            addSubItem (new TutorialLeafItem (*owner, name));
}

void TutorialsRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool hovered = owner != nullptr && owner->isHoveredItem (*this);
    paintFolderRowBackground (g, *this, width, height, false, hovered);
    drawRowIcon (g, height, loadTintedIcon ("tutorials.png"), 4, 16);
    drawRowText (g, width, height, juce::translate ("Tutorials"), rowTextColour (hovered), true, 24, 35, 13.0f);
}

TutorialLeafItem::TutorialLeafItem (BrowserPanel& p, const juce::String& name) : panel (p), tutorialName (name) {}

void TutorialLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    // The leaf keeps a reference, not a pointer that may be null, so the panel must outlive it.
    const bool hovered = panel.isHoveredItem (*this);
    paintRowBackground (g, width, height, isSelected(), hovered);
    const auto icon = loadTintedIcon ("tutorials.png");
    drawRowIcon (g, height, icon, 6, 14);
    drawRowText (g, width, height, juce::translate (tutorialName), rowTextColour (hovered), false, icon.isValid() ? 24 : 6,
                 6, 13.0f);
}
} // namespace Virodad::Browser
