// The bottom tabs the user closes and reopens ("Mixer", "Visual Mixer",
// "Inputs"): taken off the tab bar (docked first when out in a window), put
// back at their place in the canonical order, and kept in "hiddenBottomTabs".

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"

#include "theme/ThemePalette.h"
#include "widgets/PoppableTabSet.h"

namespace
{
// Finds the set behind the strip's pop-out seam. The cast also yields null for a strip without a
// seam or with another kind of seam, so callers have to test the result.
Virodad::PoppableTabSet* bottomSetOf (const Virodad::ShellTabStrip& strip)
{
    auto* seam = dynamic_cast<Virodad::PoppableTabSeam*> (strip.getPopOutSeam());
    return seam != nullptr ? &seam->getSet() : nullptr;
}
} // namespace

Virodad::ShellTabStrip& AppShell::getBottomTabs() noexcept { return tabSets->bottomTabs; }

juce::String AppShell::getCurrentBottomTabName() const { return tabSets->bottomTabs.getCurrentTabName(); }

// The tab to fall back on when another one is removed: "Rack" if it is in the strip, otherwise the
// first tab, or an empty name when the strip has none.
juce::String AppShell::getDefaultBottomTabName() const
{
    if (tabSets->bottomTabs.indexOfTab ("Rack") >= 0)
        return "Rack";
    const auto names = tabSets->bottomTabs.getTabNames();
    return names.isEmpty() ? juce::String() : names[0];
}

// A tab out in its own window is missing from the strip but still counts as open, so both places
// are asked.
bool AppShell::isBottomTabOpen (const juce::String& name) const
{
    return tabSets->bottomTabs.indexOfTab (name) >= 0 || tabSets->bottomTabs.poppedOutTabNames().contains (name);
}

bool AppShell::isBottomTabClosed (const juce::String& name) const
{
    // A name that is not a closable tab is never reported as closed, even when no such tab is
    // open.
    return Virodad::isHideableBottomTab (name) && !isBottomTabOpen (name);
}

// Closing and reopening the closable bottom tabs (shell/ops/AppShellBottomTabs.cpp).
// Other names are ignored; the closed list is saved at once.
void AppShell::setBottomTabClosed (const juce::String& name, bool closed)
{
    if (!Virodad::isHideableBottomTab (name))
        return;
    values.hiddenBottomTabs = Virodad::withBottomTabHidden (values.hiddenBottomTabs, name, closed);
    auto* set = bottomSetOf (tabSets->bottomTabs);
    if (closed)
    {
        // Docking or removing a tab can change the current tab, and with it the panel's
        // visibility. The value from before is kept so that closing a tab in a hidden panel does
        // not open the panel.
        const bool panelWasVisible = values.bottomPanelVisible;
        if (tabSets->bottomTabs.poppedOutTabNames().contains (name))
            tabSets->bottomTabs.dock (name);
        // Works on the strip only, which is why a popped-out tab is docked first.
        Virodad::removeTabByName (tabSets->bottomTabs, name, getDefaultBottomTabName());
        if (!panelWasVisible && values.bottomPanelVisible)
            values.bottomPanelVisible = false;
    }
    else if (!isBottomTabOpen (name) && set != nullptr && set->getContent (name) != nullptr)
    {
        // The set still holds the content of a closed tab, so the same component is put back and
        // nothing is built anew. Without a set or content, only the saved list changes.
        Virodad::insertBottomTabInCanonicalOrder (tabSets->bottomTabs, name, ThemePalette::instance().app.pluginWindow.background,
                                                  set->getContent (name));
        // The index is looked up after the insertion, because the tab's place depends on which
        // others are open.
        tabSets->bottomTabs.setCurrentTabIndex (tabSets->bottomTabs.indexOfTab (name), true);
        values.bottomPanelVisible = true;
    }
    // Runs for closing and reopening alike, after the strip and the panel flag have their final
    // values, so the settings, layout and menu agree.
    saveSettings();
    resized();
    menuItemsChanged();
}

bool AppShell::selectBottomTabByName (const juce::String& name)
{
    // Names are matched without regard to case, as typed in a command.
    if (name.isEmpty())
        return false;
    // The checks for closed tabs use the exact name, so the typed one is first turned into its
    // canonical spelling. A closed tab is reopened here and then found by the loop below.
    if (const auto known = Virodad::canonicalHideableBottomTabName (name); known.isNotEmpty() && isBottomTabClosed (known))
        setBottomTabClosed (known, false);
    const auto shown = tabSets->bottomTabs.getTabNames();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].equalsIgnoreCase (name))
        {
            tabSets->bottomTabs.setCurrentTabIndex (i);
            return true;
        }
    // Reached when the strip has no such tab. One that is out in a window is raised there and
    // stays undocked.
    for (const auto& popped : tabSets->bottomTabs.poppedOutTabNames())
        if (popped.equalsIgnoreCase (name))
            if (auto* set = bottomSetOf (tabSets->bottomTabs))
                return set->bringToFront (popped);
    return false;
}

void AppShell::applyClosedBottomTabs()
{
    // Does not go through setBottomTabClosed, which would assign to the very list being walked
    // here and save the settings for each name. The fallback tab is asked for anew each time, as
    // an earlier removal may have taken the previous one.
    for (const auto& name : values.hiddenBottomTabs)
        if (tabSets->bottomTabs.indexOfTab (name) >= 0)
            Virodad::removeTabByName (tabSets->bottomTabs, name, getDefaultBottomTabName());
}

void AppShell::showRackTab() { selectBottomTabByName ("Rack"); }
