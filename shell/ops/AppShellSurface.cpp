// The panels and tabs a control surface steers: the focused panel, the bottom
// tab area, the tracks area's routing view and the browser's tree.

#include "shell/AppShell.h"
#include "shell/UiStateValue.h"

#include "Common/AppLog.h"
#include "remote/ControlStateTopics.h"
#include "remote/commands/ControlSurfaceCommands.h"
#include "widgets/PoppableTabSet.h"
#include "shell/ShellControlHost.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
const char* panelName (int panel)
{
    return panel == 1 ? "browser" : panel == 2 ? "bottom" : "tracks";
}

Virodad::PoppableTabSet* tabSetOf (const Virodad::ShellTabStrip& strip)
{
    auto* seam = dynamic_cast<Virodad::PoppableTabSeam*> (strip.getPopOutSeam());
    return seam != nullptr ? &seam->getSet() : nullptr;
}
} // namespace

void AppShell::setActivePanel (int panel)
{
    panel = juce::jlimit (0, 2, panel);
    if (panel == activePanel)
        return;
    activePanel = panel;
    Virodad::AppLog::write (juce::String ("[Focus] setActivePanel: ") + panelName (panel));
    repaint();
    publishUiState();
}

void AppShell::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || shuttingDown)
        return;
    // The window itself took the focus: the shell takes it, so its keys work.
    if (focused != this && focused == getTopLevelComponent())
    {
        if (isShowing() && getWantsKeyboardFocus() && !isCurrentlyBlockedByAnotherModalComponent())
            grabKeyboardFocus();
        return;
    }
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
    {
        if (c == browserSlot.get())
            return setActivePanel (1);
        if (c == arrangementPanel.get())
            return setActivePanel (0);
    }
}

juce::String AppShell::getActivePanelName() const { return panelName (activePanel); }

void AppShell::publishUiState()
{
    if (controlHost == nullptr)
        return;
    controlHost->publishControlTopic (
        "ui.state", [this] { return Virodad::makeUiStateValue (getActivePanelName(), values.browserPanelVisible); });
}

void AppShell::publishControlStateEvents()
{
    if (controlHost != nullptr)
        Virodad::publishControlStateEvents (*controlHost);
}


int AppShell::findBottomTabIndex (const juce::String& tabName) const { return bottomTabs.indexOfTab (tabName); }

bool AppShell::isTabPoppedOut (const juce::String& tabName) const
{
    return tabName.isNotEmpty()
           && (bottomTabs.poppedOutTabNames().contains (tabName) || tracksTabs.poppedOutTabNames().contains (tabName));
}

void AppShell::showContentTab()
{
    if (bottomTabs.poppedOutTabNames().contains ("Content"))
    {
        if (auto* set = tabSetOf (bottomTabs))
            set->bringToFront ("Content");
        return;
    }
    if (const auto index = bottomTabs.indexOfTab ("Content"); index >= 0)
        bottomTabs.setCurrentTabIndex (index);
}

void AppShell::showRoutingView (bool routing)
{
    if (routing && tracksTabs.poppedOutTabNames().contains ("Routing"))
        tracksTabs.dock ("Routing");
    if (const auto index = tracksTabs.indexOfTab (routing ? "Routing" : "Tracks"); index >= 0)
        tracksTabs.setCurrentTabIndex (index);
}

bool AppShell::isRoutingViewShown() const { return tracksTabs.getCurrentTabName() == "Routing"; }

void AppShell::pressBrowserTreeKey (const juce::KeyPress& key)
{
    auto& tree = browserSlot->getTree();
    tree.grabKeyboardFocus();
    const bool taken = tree.keyPressed (key);
    if (key == juce::KeyPress::returnKey && ! taken)
        browserSlot->activateSelectedItem();
}

void AppShell::registerControlSurfaceCommands()
{
    if (controlHost == nullptr)
        return;
    for (const auto& command : controlHost->getControlSurfaceCommands())
        // The host goes before the command set; a late run answers nothing.
        mainCommands.add ({command.id, command.label, "UI"}, {}, [this, run = command.run] (const juce::var& params) {
            return controlHost != nullptr ? run (params) : juce::var (false);
        });
    using Body = juce::var (AppShell::*) (const juce::var&);
    const std::tuple<const char*, const char*, Body> routing[] = {
        {"ui.routing.connect", "Routing: Connect", &AppShell::routingConnectCommand},
        {"ui.routing.disconnect", "Routing: Disconnect", &AppShell::routingDisconnectCommand},
        {"ui.routing.setLevel", "Routing: Set Send Level", &AppShell::routingSetLevelCommand}};
    for (const auto& [id, label, body] : routing)
        mainCommands.add ({id, label, "UI"}, {}, [this, body = body] (const juce::var& params) { return (this->*body) (params); });
}
