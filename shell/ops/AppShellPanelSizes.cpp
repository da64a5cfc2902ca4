// The bottom panel sized on request or to its current tab's content: the
// arrangement above gives or takes the difference.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/ShellLayout.h"
#include "shell/state/TabSetsState.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/ViewOps.h"

int ShellViewOps::naturalBottomTabHeight (const juce::String& tabName)
{
    if (tabName == "Content")
        return 320;
    if (tabName == "Rack" || tabName == "Inputs" || tabName == "EQ")
        return 340;
    return 438;
}

// The bottom panel's height (shell/ops/AppShellPanelSizes.cpp): as asked, or
// the tab bar plus the current tab's natural height; the arrangement above
// takes the rest. Nothing while the bottom panel is hidden.
void AppShell::setBottomPanelHeight (int requestedHeight)
{
    if (!values.bottomPanelVisible)
        return;
    const int shared = tabSets->bottomTabs.getHeight() + arrangementPanel->getHeight();
    const int arrangement = shared - requestedHeight;
    workSplit.arrangementHeight = values.tracksPanelHeight = arrangement < 1 ? 0 : arrangement;
    resized();
}

void AppShell::fitBottomPanelToContent()
{
    setBottomPanelHeight (tabSets->bottomTabs.getTabBarDepth() + ShellViewOps::naturalBottomTabHeight (tabSets->bottomTabs.getCurrentTabName()));
}

void AppShell::setArrangementHeight (int height)
{
    if (!values.bottomPanelVisible)
        return;
    workSplit.arrangementHeight = juce::jmax (height, 0);
    resized();
}
