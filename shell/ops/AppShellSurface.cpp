// The panels and tabs a control surface steers: the focused panel, the bottom
// tab area, the tracks area's routing view and the browser's tree.

#include "shell/AppShell.h"
#include "shell/state/SurfaceOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/CommandsState.h"
#include "store/StateStore.h"
#include "editors/PianoRollContainer.h"
#include "shell/UiStateValue.h"

#include "Common/AppLog.h"
#include "remote/ControlStateTopics.h"
#include "remote/commands/ControlSurfaceCommands.h"
#include "shell/ShellMixer.h"
#include "store/actions/TrackActions.h"
#include "widgets/PoppableTabSet.h"
#include "shell/ShellControlHost.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackTabComponent.h"

#include <algorithm>

// The control surface's own steps, which only this file calls.
namespace
{
struct SurfaceTag;
}
template <>
struct AppShell::Steps<SurfaceTag>
{
    // {"activePanel", "browserVisible"} to "ui.state" subscribers.
    static void publishUiState (AppShell& shell);
};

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

// The panels a control surface steers (shell/ops/AppShellSurface.cpp).
// The focused panel: 0 the tracks area, 1 the browser, 2 the bottom panel;
// a change is logged and told to "ui.state" subscribers.
void AppShell::setActivePanel (int panel)
{
    panel = juce::jlimit (0, 2, panel);
    if (panel == activePanel)
        return;
    activePanel = panel;
    Virodad::AppLog::write (juce::String ("[Focus] setActivePanel: ") + panelName (panel));
    repaint();
    Steps<SurfaceTag>::publishUiState (*this);
}

void AppShell::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || shuttingDown)
        return;
    // The window itself took the focus (the display's focus-in can come after
    // a click inside already placed it): the keys go back to the tracks area
    // when that is the active panel, else to the shell, so its keys work.
    if (focused != this && focused == getTopLevelComponent())
    {
        if (!isShowing() || isCurrentlyBlockedByAnotherModalComponent())
            return;
        if (activePanel == 0 && arrangementPanel != nullptr && arrangementPanel->isShowing()
            && arrangementPanel->getWantsKeyboardFocus())
            arrangementPanel->grabKeyboardFocus();
        else if (getWantsKeyboardFocus())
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

// Tab and Shift+Tab: the browser, the tracks area and the bottom panel's
// "Content", "Rack" and "Mixer" tabs in turn, skipping what is not shown.
void ShellSurfaceOps::cycleActivePanel (AppShell& shell, bool reverse)
{
    // Stops: 0 browser, 1 tracks area, 2 "Content", 3 "Rack", 4 "Mixer".
    const auto tab = shell.tabSets->bottomTabs.getCurrentTabName();
    const int current = shell.activePanel == 1 ? 0 : shell.activePanel == 0 ? 1 : tab == "Content" ? 2 : tab == "Mixer" ? 4 : 3;
    std::vector<int> stops;
    if (shell.values.browserPanelVisible)
        stops.push_back (0);
    stops.push_back (1);
    const char* const tabs[] = {"Content", "Rack", "Mixer"};
    for (int i = 0; i < 3; ++i)
        if (shell.values.bottomPanelVisible && shell.tabSets->bottomTabs.indexOfTab (tabs[i]) >= 0)
            stops.push_back (2 + i);
    if (stops.size() < 2)
        return;
    const auto at = std::find (stops.begin(), stops.end(), current);
    const int index = at != stops.end() ? (int) std::distance (stops.begin(), at) : 0;
    const int count = (int) stops.size();
    const int next = stops[(size_t) ((index + (reverse ? count - 1 : 1)) % count)];
    if (next == 0)
        return shell.setActivePanel (1);
    if (next == 1)
    {
        shell.setActivePanel (0);
        if (shell.arrangementPanel->isShowing())
            shell.arrangementPanel->grabKeyboardFocus();
        return;
    }
    shell.setActivePanel (2);
    shell.tabSets->bottomTabs.setCurrentTabIndex (shell.tabSets->bottomTabs.indexOfTab (tabs[next - 2]));
}

void AppShell::Steps<SurfaceTag>::publishUiState (AppShell& shell)
{
    if (shell.controlHost == nullptr)
        return;
    shell.controlHost->publishControlTopic (
        "ui.state", [&shell] { return Virodad::makeUiStateValue (shell.getActivePanelName(), shell.values.browserPanelVisible); });
}

// "project.state" for the shell's current state, to its subscribers.
void AppShell::publishProjectState()
{
    if (controlHost != nullptr)
        controlHost->publishProjectState();
}

// The state topics of the control server, after a change they show. The host's
// snapshots read the store, which holds the state the caller passes.
void AppShell::publishControlStateEvents (const VirodadStore::AppState&)
{
    if (controlHost != nullptr)
        Virodad::publishControlStateEvents (*controlHost);
}


int AppShell::findBottomTabIndex (const juce::String& tabName) const { return tabSets->bottomTabs.indexOfTab (tabName); }

bool AppShell::isTabPoppedOut (const juce::String& tabName) const
{
    return tabName.isNotEmpty()
           && (tabSets->bottomTabs.poppedOutTabNames().contains (tabName) || tabSets->tracksTabSet.isPoppedOut (tabName));
}

void AppShell::showContentTab()
{
    if (tabSets->bottomTabs.poppedOutTabNames().contains ("Content"))
    {
        if (auto* set = tabSetOf (tabSets->bottomTabs))
            set->bringToFront ("Content");
        return;
    }
    ensureContentTabSelected();
    // Opening a clip must show its editor even when the user had hidden the panel.
    if (!values.bottomPanelVisible)
        setBottomPanelVisible (true);
}

void AppShell::showRoutingView (bool routing)
{
    using View = TracksArrangementPanel::TrackAreaView;
    // Docking back shows the routing view by itself.
    if (routing && tabSets->tracksTabSet.dockTab ("Routing"))
        return;
    if (!routing || arrangementPanel->isParentOf (&mixer->getRoutingPanel()))
        arrangementPanel->setViewMode (routing ? View::Routing : View::Tracks);
}

bool AppShell::isRoutingViewShown() const
{
    return arrangementPanel->getViewMode() == TracksArrangementPanel::TrackAreaView::Routing;
}

// The key goes to the browser's tree as the user's press, the tree taking
// the focus first; a Return the tree leaves (a leaf) activates the item.
void ShellSurfaceOps::pressBrowserTreeKey (AppShell& shell, const juce::KeyPress& key)
{
    auto& tree = shell.browserSlot->getTree();
    tree.grabKeyboardFocus();
    const bool taken = tree.keyPressed (key);
    if (key == juce::KeyPress::returnKey && ! taken)
        shell.browserSlot->activateSelectedItem();
}

void AppShell::registerControlSurfaceCommands()
{
    if (controlHost == nullptr)
        return;
    for (const auto& command : controlHost->getControlSurfaceCommands())
        // The host goes before the command set; a late run answers nothing.
        commands->mainCommands.add ({command.id, command.label, "UI"}, {}, [this, run = command.run] (const juce::var& params) {
            return controlHost != nullptr ? run (params) : juce::var (false);
        });
    using Body = juce::var (AppShell::*) (const juce::var&);
    const std::tuple<const char*, const char*, Body> routing[] = {
        {"ui.routing.connect", "Routing: Connect", &AppShell::routingConnectCommand},
        {"ui.routing.disconnect", "Routing: Disconnect", &AppShell::routingDisconnectCommand},
        {"ui.routing.setLevel", "Routing: Set Send Level", &AppShell::routingSetLevelCommand}};
    for (const auto& [id, label, body] : routing)
        commands->mainCommands.add ({id, label, "UI"}, {}, [this, body = body] (const juce::var& params) { return (this->*body) (params); });
}

void ShellSurfaceOps::zoomFocusedViewToFit (AppShell& shell)
{
    auto* window = shell.getActivePoppedOutTabWindow();
    const bool inContent = (shell.activePanel == 2 && shell.tabSets->bottomTabs.getCurrentTabName() == "Content")
                           || (window != nullptr && shell.isInPoppedOutContentTab (window));
    auto* editor = inContent ? shell.clipEditors->contentEditors.getActiveEditor() : nullptr;
    const auto shown = editor != nullptr && editor->getComponent()->isShowing() ? editor->getEditorId() : juce::String();
    if (shown == "pianoroll")
        shell.pianoRoll.toggleZoomFit();
    else if (shown == "sampleeditor")
        shell.clipEditors->sampleEditor->toggleZoomToSelection();
    else
        shell.arrangementPanel->toggleZoomToFit();
}

int ShellSurfaceOps::collapseAllTarget (const AppShell& shell)
{
    const auto workingIn = [&shell] (const juce::String& tab, const juce::Component* view)
    {
        return (shell.isBottomTabOpen (tab) && view != nullptr && view->hasKeyboardFocus (true))
               || (shell.activePanel == 2 && shell.tabSets->bottomTabs.getCurrentTabName() == tab);
    };
    if (shell.activePanel == 0)
        return AppShell::collapseTracks;
    if (workingIn ("Mixer", shell.mixer != nullptr ? &shell.mixer->getPanel() : nullptr))
        return AppShell::collapseMixerChannels;
    if (workingIn ("Rack", shell.rackState->rackTab.get()))
        return AppShell::collapseRackEffects;
    return AppShell::collapseNothing;
}

bool ShellSurfaceOps::isCollapseTargetAllCollapsed (const AppShell& shell, int target)
{
    if (target == AppShell::collapseRackEffects)
        return shell.areAllRackEffectsCollapsed();
    const auto& tracks = shell.store.getState().tracks;
    if (target != AppShell::collapseTracks && target != AppShell::collapseMixerChannels)
        return false;
    return !tracks.empty() && std::all_of (tracks.begin(), tracks.end(), [target] (const VirodadStore::TrackState& t)
                                           { return target == AppShell::collapseTracks ? t.collapsed : t.mixerCollapsed; });
}

void ShellSurfaceOps::collapseOrExpandAll (AppShell& shell)
{
    namespace S = VirodadStore;
    const int target = ShellSurfaceOps::collapseAllTarget (shell);
    const bool collapse = !ShellSurfaceOps::isCollapseTargetAllCollapsed (shell, target);
    if (target == AppShell::collapseTracks)
        shell.store.dispatch (S::SetAllTracksCollapsedAction{collapse, S::makeActionUndoInfo ("Collapse all tracks", false, false)});
    else if (target == AppShell::collapseMixerChannels)
        shell.store.dispatch (S::SetAllMixerChannelsCollapsedAction{
            collapse, S::makeActionUndoInfo ("Collapse all mixer channels", false, false)});
    else if (target == AppShell::collapseRackEffects)
        shell.setAllRackEffectsCollapsed (collapse);
}
