/*
 * Removes and restores one tab by name while its page stays owned by the bottom tab set, which is
 * reached through the strip's pop-out seam. Both functions first check for a popped-out tab and
 * then leave the bar untouched.
 */
#include "shell/ops/ContentTabPresence.h"

#include "shell/ShellTabStrip.h"
#include "theme/ThemePalette.h"
#include "widgets/PoppableTabSet.h"

namespace Virodad
{
namespace
{
const char* const contentTab = "Content";

PoppableTabSet* bottomSetOf (const ShellTabStrip& strip)
{
    // Null when the strip has no seam or one of another type; ensureContentTab then finds no page
    // and reports no change.
    auto* seam = dynamic_cast<PoppableTabSeam*> (strip.getPopOutSeam());
    return seam != nullptr ? &seam->getSet() : nullptr;
}
} // namespace

void hideContentTab (ShellTabStrip& tabs, const juce::String& fallbackTab)
{
    if (tabs.poppedOutTabNames().contains (contentTab))
        return;
    removeTabByName (tabs, contentTab, fallbackTab);
}

bool ensureContentTab (ShellTabStrip& tabs)
{
    if (tabs.poppedOutTabNames().contains (contentTab) || tabs.indexOfTab (contentTab) >= 0)
        return false;
    auto* set = bottomSetOf (tabs);
    auto* page = set != nullptr ? set->getContent (contentTab) : nullptr;
    if (page == nullptr)
        return false;
    // Adding a tab to an empty bar shows it; otherwise the shown tab stays.
    const auto shown = tabs.getCurrentTabName();
    insertBottomTabInCanonicalOrder (tabs, contentTab, ThemePalette::instance().app.pluginWindow.background, page);
    // The shown tab is remembered by name because the insertion can shift the indexes.
    if (shown.isNotEmpty() && tabs.getCurrentTabName() != shown)
        tabs.setCurrentTabIndex (tabs.indexOfTab (shown), true);
    return true;
}
} // namespace Virodad
