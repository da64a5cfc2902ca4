// "tutorial.prepareLayout": before a lesson plays, every panel it points at is
// shown, docked and in its plain state, so its targets resolve on screen.
// Message thread.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"
#include "shell/ShellControlHost.h"
#include "shell/UiStateValue.h"

#include "Common/AppLog.h"
#include "remote/ControlReplies.h"
#include "remote/tutorial/TutorialLessons.h"
#include "widgets/PoppableTabSet.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"

juce::var AppShell::prepareTutorialLayout (const juce::var& params)
{
    const auto lesson = params["lesson"];
    const auto needs = lesson.isObject() ? Virodad::parseTutorialLessonScenes (lesson)
                                         : Virodad::collectTutorialLayoutNeeds (params);
    juce::StringArray changed;
    const auto addPrefixed = [&changed] (const juce::StringArray& reports) {
        for (const auto& report : reports)
            changed.add ("browser " + report);
    };

    if (needs.routingTab && tabSets->tracksTabSet.isPoppedOut ("Routing"))
    {
        tabSets->tracksTabSet.dockTab ("Routing");
        changed.add ("dock Routing");
    }
    // The lanes come back whatever the lesson needs: its targets are laid out there.
    if (isRoutingViewShown())
    {
        showRoutingView (false);
        changed.add ("tracks view");
    }
    if (needs.browser)
    {
        if (! values.browserPanelVisible)
        {
            // Shown without taking the focus from the panel the user works in.
            setBrowserVisible (true);
            repaint();
            if (controlHost != nullptr)
                controlHost->publishControlTopic (
                    "ui.state", [this] { return Virodad::makeUiStateValue (getActivePanelName(), true, true); });
            changed.add ("browser");
        }
        addPrefixed (browserSlot->resetView());
    }
    addPrefixed (browserSlot->showCollapsedTree());
    if (! values.bottomPanelVisible)
    {
        setBottomPanelVisible (true);
        repaint();
        changed.add ("bottom panel");
    }
    const auto& laneNames = Virodad::tutorialLaneNames();
    for (const auto& lane : needs.lanes)
        if (const auto row = laneNames.indexOf (lane); row >= 0 && ! isLaneVisible (row))
        {
            setLaneVisible (row, true);
            changed.add ("lane " + lane);
        }
    // Docking a tab must not change the tab the user sees.
    const auto selectedTab = getCurrentBottomTabName();
    for (const auto& tab : needs.bottomTabs)
    {
        if (tabSets->bottomTabs.poppedOutTabNames().contains (tab))
        {
            tabSets->bottomTabs.dock (tab);
            changed.add ("dock " + tab);
        }
        // Only the tabs a user can close come back; other names are never made up.
        if (Virodad::isHideableBottomTab (tab) && ! isBottomTabOpen (tab))
        {
            setBottomTabClosed (tab, false);
            if (isBottomTabOpen (tab))
                changed.add ("show " + tab);
        }
    }
    if (const auto index = tabSets->bottomTabs.indexOfTab (selectedTab); index >= 0 && tabSets->bottomTabs.getCurrentTabIndex() != index)
        tabSets->bottomTabs.setCurrentTabIndex (index);

    if (! changed.isEmpty())
        Virodad::AppLog::write ("[Tutorial] layout prepared: " + changed.joinIntoString (", "));
    auto* data = new juce::DynamicObject();
    data->setProperty ("changed", juce::var (juce::Array<juce::var> (changed.begin(), changed.size())));
    return Virodad::makeControlSuccess (juce::var (data));
}
