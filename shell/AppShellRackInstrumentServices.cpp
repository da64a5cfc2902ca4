// What the shell answers for the rack's instrument slot beside the slot's own
// rack intents: the status line, the SFZ choosers' stars and filter, preset
// steps, the modulator source menu and a rack refresh.

#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/ShellControlHost.h"
#include "shell/state/RackState.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"

#include "browser/BrowserDropController.h"
#include "browser/BrowserPanel.h"
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "rack/RackChainComponent.h"
#include "rack/RackPresenter.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "remote/commands/PresetCommands.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"

void ShellWindowOps::wireRackInstrumentServices (AppShell& shell)
{
    using Services = Virodad::Rack::RackInstrumentPanelController::Dependencies;
    juce::WeakReference<AppShell> safe (&shell);
    Services s;

    // The slot answers its own requests (window, remove, replace, outputs,
    // automation, mute and solo) with rack intents; these are the rest.
    s.stepPreset = [safe] (int direction)
    {
        if (auto* shell = safe.get())
            shell->stepInstrumentPreset (direction);
    };
    s.showModulatorSourceMenu = [safe] (juce::Rectangle<int> area)
    {
        if (auto* shell = safe.get(); shell != nullptr && shell->currentTrackIndex >= 0)
            shell->showModulatorSourceMenu (shell->currentTrackIndex, area);
    };
    s.showStatusMessage = [safe] (const juce::String& text)
    {
        if (auto* shell = safe.get())
            shell->showStatusMessage (text, 3000);
    };
    s.showInstrumentEqPopup = [safe] (juce::Rectangle<int> area)
    {
        if (auto* shell = safe.get())
            shell->showInternalInstrumentEQPopup (area);
    };
    s.showInstrumentElementEqPopup = [safe] (int element, juce::Rectangle<int> area)
    {
        if (auto* shell = safe.get())
            shell->showInternalInstrumentElementEQPopup (element, area);
    };
    s.beforeAudition = [safe]
    {
        if (auto* shell = safe.get())
            ShellTransportOps::stopLoopPreviewBeforeAudition (*shell);
    };
    s.commitSfzPanelState = [safe]
    {
        if (auto* shell = safe.get())
            shell->updateInternalInstrumentFromPanel();
    };
    s.runAsOneUndoStep = [safe] (const juce::String& label, const std::function<void()>& work)
    {
        auto* shell = safe.get();
        if (shell == nullptr)
            return;
        const VirodadStore::StateStore::ScopedTransaction step (shell->store, label);
        work();
    };
    s.dispatch = [safe] (const VirodadStore::Action& action)
    {
        if (auto* shell = safe.get())
            shell->store.dispatch (action);
    };
    // Later: the request may come from inside a panel the refresh replaces.
    s.refreshRack = [safe]
    {
        if (auto* shell = safe.get())
            shell->requestRackRefresh();
    };
    // The SFZ choosers' stars are the browser's; the filter is a setting.
    s.starredSfzKeys = [safe]
    {
        return safe != nullptr && safe->browserSlot != nullptr ? safe->browserSlot->getStarredKeys()
                                                               : std::set<juce::String>{};
    };
    s.toggleSfzStar = [safe] (const juce::String& key)
    {
        if (auto* shell = safe.get())
            shell->toggleBrowserStar (key);
    };
    s.showStarredSfzOnly = [safe] { return safe != nullptr && safe->values.sfzMenuShowStarredOnly; };
    s.setShowStarredSfzOnly = [safe] (bool on)
    {
        if (auto* shell = safe.get())
        {
            shell->values.sfzMenuShowStarredOnly = on;
            shell->saveSettings();
        }
    };
    shell.rackState->rackTab->instrumentServices = std::move (s);
}

// The SFZ panel of the active track's rack stored as one mergeable
// "Update internal instrument" step (a run of quick moves is one undo entry).
void AppShell::updateInternalInstrumentFromPanel()
{
    const int track = currentTrackIndex;
    if (track < 0 || track >= HostAudioProcessor::maxTracks || rackState->rackShowsMaster)
        return;
    auto* engineTrack = engine.getTrack (track);
    if (engineTrack == nullptr || engineTrack->builtInInstrumentId.isEmpty())
        return;
    auto* pane = rackState->rackTab->findInstrumentPanel();
    auto* panel = pane != nullptr ? dynamic_cast<SfzInstrumentPanel*> (pane->getContentPanel()) : nullptr;
    if (panel == nullptr || panel->liveEngine() == nullptr)
        return;
    VirodadStore::SetInternalInstrumentStateAction commit;
    commit.trackIndex = track;
    commit.newState = instrumentFxStateToVar (panel->captureState());
    commit.undo = VirodadStore::makeActionUndoInfo ("Update internal instrument", true, true);
    store.dispatch (commit);
}

// A rack refresh at the next message, for requests from inside a panel the refresh replaces.
void AppShell::requestRackRefresh()
{
    // Later: the request may come from inside a panel the refresh replaces.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<AppShell> (this)]
        {
            if (auto* shell = safe.get())
                shell->refreshRackView();
        });
}

// The instrument slot's controller refreshes the panel it wired last from its
// engine (after undo and redo).
void AppShell::refreshInstrumentPanel()
{
    if (auto* host = rackState->rackTab->findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0))
        host->getInstrumentPanelController().refreshCustomPanel();
}

PresetBar* AppShell::getActiveInstrumentPresetBar()
{
    auto* pane = rackState->rackTab->findInstrumentPanel();
    auto* panel = pane != nullptr ? pane->getContentPanel() : nullptr;
    return panel != nullptr ? panel->getPresetBar() : nullptr;
}
