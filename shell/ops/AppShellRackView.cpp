// The rack view's upkeep: master or track shown, refresh when it shows,
// collapse-all over the shown rack, the master bus colour and the master
// effects' editor windows. Message thread.

#include "shell/AppShell.h"
#include "shell/state/RackState.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/BottomBarButtonSet.h"

#include "theme/ThemePalette.h"
#include "rack/RackPresenter.h"

#include <algorithm>

void AppShell::refreshRackTabIfShown()
{
    if (!(isTabPoppedOut ("Rack") || tabSets->bottomTabs.getCurrentTabName() == "Rack"))
        return;
    if (rackState->rackShowsMaster)
        refreshRackPresenterAndView();
    else
        refreshRackForActiveTrack();
}

// The presenter re-reads the shown chain (master or active track), then the view follows.
void AppShell::refreshRackPresenterAndView()
{
    refreshRackView();
}

// The active track in the rack, with its bypass-all button and instrument outputs;
// nothing while the rack shows the master or no track is active.
void AppShell::refreshRackForActiveTrack()
{
    if (rackState->rackPresenter == nullptr || rackState->rackShowsMaster || currentTrackIndex < 0
        || currentTrackIndex >= (int) store.getState().tracks.size())
        return;
    refreshRackView();
    rackState->rackChainBypassed = store.getState().tracks[(size_t) currentTrackIndex].effectChainBypassed;
    bottomBarButtons.rackBypassAll.setToggleState (!rackState->rackChainBypassed, juce::dontSendNotification);
}

void AppShell::showMasterRack()
{
    rackState->rackShowsMaster = true;
    if (const int tab = tabSets->bottomTabs.indexOfTab ("Rack"); tab >= 0)
        tabSets->bottomTabs.setCurrentTabIndex (tab);
    refreshRackPresenterAndView();
}

bool AppShell::areAllRackEffectsCollapsed() const
{
    if (rackState->rackPresenter == nullptr)
        return false;
    const auto& state = store.getState();
    const auto collapsed = [] (const VirodadStore::EffectSlotState& e)
    { return e.isInternal ? e.internalCollapsed : e.vstCollapsed; };
    if (rackState->rackPresenter->isShowingMaster())
    {
        const auto& chain = state.project.masterEffects;
        return !chain.empty() && std::all_of (chain.begin(), chain.end(), collapsed);
    }
    const int index = rackState->rackPresenter->getShownTrackIndex();
    if (index < 0 || index >= (int) state.tracks.size())
        return false;
    const auto& track = state.tracks[(size_t) index];
    const bool midiCollapsed = std::all_of (track.midiEffects.begin(), track.midiEffects.end(),
                                            [] (const auto& m) { return m.collapsed; });
    if (!track.effects.empty())
        return std::all_of (track.effects.begin(), track.effects.end(), collapsed) && midiCollapsed;
    return !track.midiEffects.empty() && midiCollapsed;
}

void AppShell::setAllRackEffectsCollapsed (bool collapsed)
{
    if (rackState->rackPresenter == nullptr)
        return;
    const bool master = rackState->rackPresenter->isShowingMaster();
    // A view setting: no undo entry.
    store.dispatch (VirodadStore::SetAllEffectsCollapsedAction{
        master ? -1 : rackState->rackPresenter->getShownTrackIndex(), master, collapsed,
        VirodadStore::makeActionUndoInfo ("Collapse all effects", false, false)});
    refreshRackView();
}

juce::Colour AppShell::masterBusColour() const
{
    const auto text = store.getState().project.masterBusColor.trim();
    const bool hex = text.containsOnly ("0123456789abcdefABCDEF");
    if (hex && text.length() == 6)
        return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) text.getHexValue32()));
    if (hex && text.length() == 8)
        return juce::Colour ((juce::uint32) text.getHexValue32());
    return ThemePalette::instance().masterTrackColor;
}

// Opens, focuses or closes a master effect's editor.
void AppShell::toggleMasterEffectEditor (int slotIndex, bool show)
{
    if (slotIndex < 0 || slotIndex >= engine.masterEffectSlots.size() || engine.masterEffectSlots[slotIndex] == nullptr)
        return;
    if (show)
    {
        ensureEffectEditor (slotIndex, -1);
        refreshRackView();
        return;
    }
    if (const auto& uid = engine.masterEffectSlots[slotIndex]->uid; uid.isNotEmpty())
    {
        const Virodad::PluginEditorWindows::SlotKey key{-1, uid};
        std::erase (editorWindows.openEffectEditors, key);
        editorWindows.effectWindows.erase (key);
    }
    refreshRackView();
}
