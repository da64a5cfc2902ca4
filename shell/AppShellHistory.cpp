#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "cloud/collab/CollabSession.h"
#include "engine/HostAudioProcessor.h"
#include "engine/HostedPluginLookup.h"
#include "plugins/PluginGestureUndo.h"
#include "rack/RackTabComponent.h"
#include "shell/AppShell.h"
#include "shell/MainToolbar.h"
#include "shell/ShellStateListener.h"
#include "shell/UndoHistoryNavigation.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/UndoHistoryList.h"
#include "shell/state/CloudState.h"
#include "shell/state/ViewOps.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"

// The history's own steps, which only this file calls.
namespace
{
struct HistoryTag;
}
template <> struct AppShell::Steps<HistoryTag>
{
    static bool stepCollabHistory (AppShell& shell, bool undoing);
    static void refreshAfterStep (AppShell& shell);
};

namespace
{
Virodad::PluginGestureUndo::ProcessorResolver hostedProcessorsOf (const HostAudioProcessor& engine)
{
    return [&engine] (int track, bool instrument, int slot)
    { return resolveHostedProcessor (engine, track, instrument, slot); };
}

juce::int64 newestUndoTime (const VirodadStore::StateStore& store)
{
    const auto undos = store.getUndoHistory();
    return undos.empty() ? 0 : undos.back().timeMs;
}

juce::int64 nextRedoTime (const VirodadStore::StateStore& store)
{
    const auto redos = store.getRedoHistory();
    return redos.empty() ? 0 : redos.back().timeMs;
}
} // namespace

// The store's middleware vetoes undo and redo while a session is live: the
// session's own history steps instead, and a refusal there refreshes nothing.
bool AppShell::Steps<HistoryTag>::stepCollabHistory (AppShell& shell, bool undoing)
{
    auto* session = shell.cloud->cloudWorkflow->getSession();
    if (!(undoing ? session->undo() : session->redo()))
        return false;
    refreshAfterStep (shell);
    return true;
}

// A step of the project's own history can touch tracks, the mix and the
// shown instrument's state; a plug-in gesture only needs the buttons.
void AppShell::Steps<HistoryTag>::refreshAfterStep (AppShell& shell)
{
    shell.updateUndoRedoButtons();
    shell.refreshArrangementAndMixerViews();
    shell.refreshInstrumentPanel();
}

// One undo or redo step of the store or of the plug-in gesture history,
// whichever is newer (AppShellHistory.cpp); false when nothing was undone.
bool AppShell::performUndo()
{
    if (isCollabSessionActive())
        return Steps<HistoryTag>::stepCollabHistory (*this, true);
    auto& gestures = Virodad::PluginGestureUndo::instance();
    switch (Virodad::chooseUndoSide (store.canUndo(), newestUndoTime (store), gestures.canUndo(),
                                     gestures.peekUndoSerial()))
    {
    case Virodad::HistorySide::store:
    {
        VirodadStore::UndoAction undo;
        undo.undo = VirodadStore::makeActionUndoInfo ("Undo", false, false);
        store.dispatch (undo);
        Steps<HistoryTag>::refreshAfterStep (*this);
        return true;
    }
    case Virodad::HistorySide::gestures:
        if (!gestures.undo (hostedProcessorsOf (engine)))
            return false;
        updateUndoRedoButtons();
        return true;
    case Virodad::HistorySide::none:
        break;
    }
    return false;
}

bool AppShell::performRedo()
{
    if (isCollabSessionActive())
        return Steps<HistoryTag>::stepCollabHistory (*this, false);
    auto& gestures = Virodad::PluginGestureUndo::instance();
    switch (
        Virodad::chooseRedoSide (store.canRedo(), nextRedoTime (store), gestures.canRedo(), gestures.peekRedoSerial()))
    {
    case Virodad::HistorySide::store:
    {
        VirodadStore::RedoAction redo;
        redo.undo = VirodadStore::makeActionUndoInfo ("Redo", false, false);
        store.dispatch (redo);
        Steps<HistoryTag>::refreshAfterStep (*this);
        return true;
    }
    case Virodad::HistorySide::gestures:
        if (!gestures.redo (hostedProcessorsOf (engine)))
            return false;
        updateUndoRedoButtons();
        return true;
    case Virodad::HistorySide::none:
        break;
    }
    return false;
}

// The one history list over store steps and plug-in gestures; the browser's
// history view takes it through the hook.
namespace
{
// The one history list over store steps and plug-in gestures.
std::vector<Virodad::UndoHistoryEntry> buildUndoHistory (const VirodadStore::StateStore& store)
{
    return Virodad::buildUndoHistoryList (store.getUndoHistory(), store.getRedoHistory(),
                                          Virodad::PluginGestureUndo::instance().getHistoryEvents(),
                                          store.isInitialStateReachable());
}
} // namespace

void AppShell::refreshUndoHistoryView()
{
    if (onUndoHistoryList)
        onUndoHistoryList (buildUndoHistory (store));
}

void AppShell::updateUndoRedoButtons()
{
    Virodad::showHistoryButtonState (toolbar.undoButton, canUndo());
    Virodad::showHistoryButtonState (toolbar.redoButton, canRedo());
}

// The undo history list's pick: walks there step by step, syncs the
// engine and refreshes the views that show the history.
void AppShell::jumpToHistoryEntry (const Virodad::UndoHistoryEntry& event)
{
    if (navigatingHistory)
        return;
    const juce::ScopedValueSetter<bool> busy (navigatingHistory, true);

    auto& gestures = Virodad::PluginGestureUndo::instance();
    const Virodad::HistoryWalkHost host{store,
                                        [&gestures] { return gestures.canUndo(); },
                                        [&gestures] { return gestures.canRedo(); },
                                        [&gestures] { return gestures.peekUndoSerial(); },
                                        [&gestures] { return gestures.peekRedoSerial(); },
                                        [this] { return performUndo(); },
                                        [this] { return performRedo(); },
                                        [this] { store.rewindToInitialState (savedBaseline); }};
    Virodad::walkHistoryToEvent (event, host);

    const auto& shown = event.isInitialState ? savedBaseline : store.getState();
    if (stateListener != nullptr)
        if (auto& sync = stateListener->getSyncHolder(); sync != nullptr)
            sync->syncToEngine (shown, {}, false, false);
    // Everything that shows the project or its history, in this order.
    refreshRackViews (store.getState());
    refreshArrangementAndMixerViews();
    updateClipAutomationUi();
    refreshUndoHistoryView();
    updateUndoRedoButtons();
    ShellViewOps::updateToolbarFromState (*this, store.getState());
}

void AppShell::showUndoHistory()
{
    if (!values.browserPanelVisible)
        toggleBrowserVisible();
    setActivePanel (1);
    refreshUndoHistoryView();
    browserSlot->setMode (BrowserPanel::Project);
}
