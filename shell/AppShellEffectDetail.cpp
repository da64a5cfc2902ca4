// The built-in effect detail views: the bottom "EQ" tab and detail windows.
// A view remembers its slot by chain and slot name; every edit finds the slot
// again through the resolver, so a moved slot keeps working, and every applied
// state re-binds the views to the slot's processor through its alive token.

#include "shell/AppShell.h"
#include "shell/state/EffectWindowOps.h"
#include "shell/state/EqTabState.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/EffectDetailTabHost.h"
#include "editors/ContentEditorBase.h"
#include "shell/FloatingPluginWindow.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "rack/RackPresenter.h"
#include "shell/EffectDetailWindow.h"
#include "shell/ops/EffectDetailSlots.h"
#include "widgets/EffectDetailView.h"
#include "widgets/PoppableTabSet.h"
#include "widgets/RackSidebarComponent.h"
#include "rack/RackTabComponent.h"

#include <optional>

// Binds the built-in effect views, one in the EQ tab and one in each detail window, to their slots
// in the engine and the store. Edits in a view pass through a guard that finds the slot anew and
// then dispatch an action; in the other direction syncEffectDetailViewFromState loads the view
// from the engine slot and its stored twin. The tab follows the row the rack shows and picks an EQ
// there, while a window stays with its slot and closes when the slot is not found. Closing waits
// for a later message, as the request can come from the view itself.
Virodad::ShellEqTabState::ShellEqTabState() = default;
Virodad::ShellEqTabState::~ShellEqTabState() = default;

// Null before the tab's view is first made and again after closeEqDetailTab, so callers have to
// test the result.
Virodad::EffectDetailView* AppShell::getBottomEqView() const noexcept { return eqTab->view.get(); }

namespace
{
using namespace VirodadStore;

// Used for values that arrive in a stream, such as a knob drag. Mute and solo use the other
// helper, which differs in the last flag alone, so each click stands by itself.
ActionUndoInfo mergeable (const juce::String& label) { return makeActionUndoInfo (label, true, true); }
ActionUndoInfo separate (const juce::String& label) { return makeActionUndoInfo (label, true, false); }

// The tab remembers its chosen EQ under the track's id and not its index, so the choice stays with
// a track that changes place. The master has the key -1; an index outside the track list gives 0.
juce::int64 eqMemoryKey (const AppState& state, int trackIndex)
{
    if (trackIndex == -1)
        return -1;
    return trackIndex >= 0 && trackIndex < (int) state.tracks.size() ? state.tracks[(size_t) trackIndex].trackId : 0;
}
} // namespace

// The way from a view to its slot for edits and commands: the slot is looked up at each call, and
// nothing runs when it is not found.
void AppShell::runOnBoundEffectSlot (Virodad::EffectDetailView& view,
                                        const std::function<void (int track, int slot)>& action)
{
    const auto place = Virodad::findEffectDetailSlot (engine, store.getState(), view.trackIndex, view.slotName);
    if (!place.found())
        return;
    // Brought up to date before the action runs, because the action can change the state and so
    // make the view look for its slot again, starting from this index.
    view.trackIndex = place.trackIndex;
    action (place.trackIndex, place.slotIndex);
}

// Built-in effect detail views (AppShellEffectDetail.cpp): the "EQ" tab's view
// and detail windows keep their slot by chain and slot name; every edit finds
// the slot again and goes to the store, and every applied state re-binds them.
void AppShell::wireEffectDetailView (Virodad::EffectDetailView* view, bool inWindow)
{
    // Without an editor there is nothing to connect, and the lines below would follow a null
    // pointer.
    if (view == nullptr || view->getEditor() == nullptr)
        return;
    auto* editor = view->getEditor();
    // The callbacks hold this pointer and test it, as some of them can run after the view has been
    // deleted.
    juce::Component::SafePointer<Virodad::EffectDetailView> safe (view);
    // Runs the action at the slot's current place, unless the view is loading the state.
    auto guarded = [this, safe] (std::function<void (int, int)> action)
    {
        // Loading a state moves the controls, which can call back as if the user had moved them.
        // Without this test the loaded values would be sent to the store again as edits.
        if (safe == nullptr || safe->isApplyingState())
            return;
        runOnBoundEffectSlot (*safe, action);
    };

    // The master has action types of its own without a track field: {s, state, ...} against {t, s,
    // state, ...}. The values are given by position, so their order has to match the action's
    // fields.
    editor->onStateChanged = [this, guarded] (const juce::var& state)
    {
        guarded ([this, state] (int t, int s)
        {
            if (t == -1)
                store.dispatch (SetMasterInternalEffectStateAction{s, state, mergeable ("Update master internal effect")});
            else
                store.dispatch (SetInternalEffectStateAction{t, s, state, mergeable ("Update internal effect")});
        });
    };
    // A preset's sound and modulators are one undo step.
    editor->runPresetLoadAsOneStep = [this] (const std::function<void()>& load)
    {
        // The transaction lives until load returns, so whatever the editor's callbacks dispatch
        // during the load falls inside it.
        const VirodadStore::StateStore::ScopedTransaction step (store, "Update internal effect");
        load();
    };
    view->onModulatorStateChanged = [this, guarded] (const juce::var& slots)
    {
        guarded ([this, slots] (int t, int s)
        {
            if (t == -1)
                store.dispatch (SetMasterEffectModulatorStateAction{s, slots, mergeable ("Update master effect modulator")});
            else
                store.dispatch (SetEffectModulatorStateAction{t, s, slots, mergeable ("Update effect modulator")});
        });
    };
    editor->onColourChanged = [this, guarded] (juce::Colour colour)
    {
        guarded ([this, colour] (int t, int s)
        {
            // The master's action writes name, colour, mix and pan together, so the values that
            // are not being edited are copied from the stored slot. Without a stored slot nothing
            // is sent.
            const auto* stored = Virodad::stateEffectSlotAt (store.getState(), {t, s});
            if (stored == nullptr)
                return;
            // The master chain has no colour action of its own: its properties carry it.
            if (t == -1)
                store.dispatch (SetMasterEffectPropertiesAction{s, stored->name, colour, stored->mixLevel, stored->pan,
                                                                mergeable ("Set master effect properties")});
            else
                store.dispatch (SetEffectColorAction{t, s, colour, mergeable ("Set effect color")});
        });
    };
    // An editor may have no sidebar; then the mute, solo, mix, pan and remove controls are not
    // wired.
    if (auto* sidebar = editor->getSlotSidebar())
    {
        sidebar->onMuteToggled = [this, guarded] (bool on)
        {
            guarded ([this, on] (int t, int s)
            {
                if (t == -1)
                    store.dispatch (SetMasterEffectMuteAction{s, on, separate ("Toggle master effect mute")});
                else
                    store.dispatch (SetEffectMuteAction{t, s, on, separate ("Toggle effect mute")});
            });
        };
        sidebar->onSoloToggled = [this, guarded] (bool on)
        {
            guarded ([this, on] (int t, int s)
            {
                if (t == -1)
                    store.dispatch (SetMasterEffectSoloAction{s, on, separate ("Toggle master effect solo")});
                else
                    store.dispatch (SetEffectSoloAction{t, s, on, separate ("Toggle effect solo")});
            });
        };
        // Mix and pan carry the slot's name, colour and other value as the state has them.
        auto setProperties = [this, guarded] (std::optional<float> mix, std::optional<float> pan)
        {
            guarded ([this, mix, pan] (int t, int s)
            {
                const auto* stored = Virodad::stateEffectSlotAt (store.getState(), {t, s});
                if (stored == nullptr)
                    return;
                // An empty optional means unchanged. Turning mix to 0.5 passes 0.5 and no pan, so
                // m is 0.5 and p is the stored pan.
                const float m = mix.value_or (stored->mixLevel), p = pan.value_or (stored->pan);
                if (t == -1)
                    store.dispatch (SetMasterEffectPropertiesAction{s, stored->name, stored->color, m, p,
                                                                    mergeable ("Set master effect properties")});
                else
                    store.dispatch (SetEffectPropertiesAction{t, s, stored->name, stored->color, m, p,
                                                              mergeable ("Set effect properties")});
            });
        };
        sidebar->configureMixKnob ("Effect Mix", "Effect Mix", true, [setProperties] (double v) { setProperties ((float) v, std::nullopt); });
        sidebar->configurePanKnob ("Effect Pan", "Effect Pan", true, [setProperties] (double v) { setProperties (std::nullopt, (float) v); });
        sidebar->onRemoveClicked = [this, safe]
        {
            // A click on remove does not come from loading a state, so the loading test of the
            // guard is left out and just the view's life is checked.
            if (safe == nullptr)
                return;
            // The rack's remove, so the undo label and the checks are the rack's.
            runOnBoundEffectSlot (*safe, [this] (int t, int s)
            {
                // t is the place found a moment ago, so the owner names the track on which the
                // slot sits now and not the one it had when the view was wired.
                const auto owner = t == -1 ? Virodad::Rack::RackOwner::master()
                                           : Virodad::Rack::RackOwner::track (store.getState().tracks[(size_t) t].trackId, t);
                handleRackIntent (Virodad::Rack::makeSlotIntent<Virodad::Rack::RemoveSlotIntent> (
                    Virodad::Rack::RackSlotRef{owner, Virodad::Rack::RackSlotKind::AudioEffect, {}, s}));
            });
        };
    }

    // The rack's sidechain source menu, for the slot where it is now.
    auto showSourceMenu = [this, safe] (juce::Rectangle<int> area)
    {
        if (safe != nullptr)
            runOnBoundEffectSlot (*safe, [this, area] (int t, int s) { showSidechainSourceMenuForSlot (t, s, area); });
    };
    // The three editor types take the menu in different ways, two as a callback member and one
    // through a setter. Another type of editor fails all three casts and gets no source menu.
    if (auto* multiband = dynamic_cast<MultibandInternalEffect*> (editor))
        multiband->onSidechainSourceMenu = showSourceMenu;
    if (auto* eq = dynamic_cast<EQCurveInternalEffect*> (editor))
        eq->onChooseSidechainSource = showSourceMenu;
    if (auto* compressor = dynamic_cast<CompressorInternalEffect*> (editor))
        compressor->setSidechainSourceChooser (showSourceMenu);

    if (auto* recorder = dynamic_cast<RecorderInternalEffect*> (editor))
    {
        // The take goes to the track the slot is on now.
        recorder->onSendTakeToTrack = [this, safe]
        {
            if (safe != nullptr)
                runOnBoundEffectSlot (*safe, [this] (int t, int s) { placeRecorderTakeOnTrack (t, s); });
        };
        recorder->onSendExcerptToTrack = [this, safe]
        {
            if (safe != nullptr)
                runOnBoundEffectSlot (*safe, [this] (int t, int s) { placeRecorderExcerptOnTrack (t, s); });
        };
        // Reads the view's track index without a new look-up, relying on the last sync or edit to
        // have set it. An empty name comes back once the view is gone.
        recorder->trackNameProvider = [this, safe]
        {
            if (safe == nullptr)
                return juce::String();
            return Virodad::recorderSourceName (store.getState(), safe->trackIndex);
        };
    }

    if (!inWindow)
        view->onSlotChosen = [this, safe] (const juce::String& slotName)
        {
            if (safe == nullptr)
                return;
            // The choice applies to the row the rack shows now: -1 while it shows the master, else
            // the current track.
            const int row = rackState->rackShowsMaster ? -1 : currentTrackIndex;
            // Stored before the refresh, which reads this map when it has to pick an EQ. Coming
            // back to the track later then finds the same one.
            eqTab->slotByTrackId[eqMemoryKey (store.getState(), row)] = slotName;
            safe->trackIndex = row;
            safe->slotName = slotName;
            refreshEqDetailView (safe.getComponent());
        };
    // The view lost its processor: a window finds its slot again or closes, the tab re-targets.
    view->onReloadRequested = [this, safe, inWindow]
    {
        if (safe == nullptr)
            return;
        // The tab is refreshed and stays open even when no EQ is left, as it can show a
        // placeholder. A window has no such fallback.
        if (!inWindow)
            refreshEqDetailView (safe.getComponent());
        else if (!syncEffectDetailViewFromState (safe.getComponent()))
            requestCloseEffectDetailView (safe.getComponent(), true);
    };
    view->onCloseRequested = [this, safe, inWindow]
    {
        if (safe != nullptr)
            requestCloseEffectDetailView (safe.getComponent(), inWindow);
    };
}

// Loads the view from its slot and tells whether it is still bound. False means that the slot is
// gone, and the caller then closes or re-targets the view.
bool AppShell::syncEffectDetailViewFromState (Virodad::EffectDetailView* view)
{
    if (view == nullptr)
        return false;
    const auto& state = store.getState();
    const auto place = Virodad::findEffectDetailSlot (engine, state, view->trackIndex, view->slotName);
    if (!place.found())
        return false;
    // Written back so that the next look-up starts from the track on which the slot was found.
    view->trackIndex = place.trackIndex;
    auto* slot = Virodad::builtInEffectSlotAt (engine, place);
    if (slot == nullptr)
        return false;
    auto* processor = slot->builtInProcessor.get();
    // The processor is handed over at each sync, since the slot can have been given a new one
    // while the view stayed open.
    view->setProcessor (processor);
    const auto* stored = Virodad::stateEffectSlotAt (state, place);
    // The engine has the slot but the state has no twin for it. The view keeps the processor and
    // still counts as bound, so it is not closed; the stored values are left out.
    if (stored == nullptr)
        return true;
    // Stays null for the master, so chainOff is false there: track mute and chain bypass apply to
    // tracks alone.
    const auto* track = place.trackIndex >= 0 ? &state.tracks[(size_t) place.trackIndex] : nullptr;
    // The panel greys as the rack's does: a muted track or a bypassed chain.
    const bool chainOff = track != nullptr && (track->mute || track->effectChainBypassed);
    view->applySlotState (stored->internalState, stored->color, stored->mixLevel, stored->pan, stored->mute,
                          stored->solo, chainOff);
    // A source track id of 0 means that no sidechain source is chosen.
    if (auto* editor = view->getEditor())
    {
        // The same source label the rack's panel shows.
        editor->setSidechainActive (stored->sidechainSourceTrackId != 0);
        editor->setSidechainSourceName (getRoutingSourceName (stored->sidechainSourceTrackId, stored->sidechainInputName));
    }
    // The live modulators, processor and bridge come from the engine slot, the modulator settings
    // from the state. The view gets bare pointers into the slot, so they have to be renewed at
    // each sync.
    view->applyModulatorBinding (&slot->modulators, processor, slot->bridge.get(), stored->modulatorSlots);
    auto name = stored->name;
    // The title takes the stored name first, then the engine slot's, then the editor's display
    // name, so a slot without a name still gets a readable title.
    if (name.isEmpty())
        name = slot->name.isNotEmpty() ? slot->name : view->getEditor()->getDisplayName();
    view->setTitle (Virodad::effectDetailTitle (place, name));
    return true;
}

// Makes the tab's view once; later calls return at once. The view is wired before eqTab takes it,
// and eqTab stays empty when the view has no editor, so callers have to test for null afterwards.
void ShellEffectWindowOps::ensureBottomEqView (AppShell& shell)
{
    if (shell.eqTab->view != nullptr)
        return;
    auto view = std::make_unique<Virodad::EffectDetailView> ("eqcurve", true);
    if (view->getEditor() == nullptr)
        return;
    shell.wireEffectDetailView (view.get(), false);
    shell.eqTab->view = std::move (view);
    // The host gets a plain pointer while eqTab owns the view, so the host's content has to be
    // cleared before the view is deleted.
    shell.eqTab->host.setContent (shell.eqTab->view.get());
}

// With a slot name the tab turns to that slot and remembers it for the track. With an empty name
// it just comes up: an existing view keeps its binding if it may, and a new one picks an EQ of the
// row shown in the rack.
void AppShell::showEffectDetailTab (int trackIndex, const juce::String& slotName)
{
    const auto& state = store.getState();
    if (slotName.isNotEmpty())
        eqTab->slotByTrackId[eqMemoryKey (state, trackIndex)] = slotName;
    const bool made = eqTab->view == nullptr;
    ShellEffectWindowOps::ensureBottomEqView (*this);
    if (eqTab->view == nullptr)
        return;
    // An existing view is left alone when no slot was named, so a pinned view does not lose its
    // slot just because the tab is shown again.
    if (made || slotName.isNotEmpty())
    {
        eqTab->view->trackIndex = trackIndex;
        eqTab->view->slotName = slotName;
    }
    refreshEqDetailView (eqTab->view.get());

    // A popped-out tab has a window of its own. That window is raised, and the bottom panel stays
    // as it is.
    if (tabSets->bottomTabs.poppedOutTabNames().contains ("EQ"))
    {
        if (auto* seam = dynamic_cast<Virodad::PoppableTabSeam*> (tabSets->bottomTabs.getPopOutSeam()))
            seam->getSet().bringToFront ("EQ");
        return;
    }
    if (tabSets->bottomTabs.indexOfTab ("EQ") < 0)
        tabSets->bottomTabs.addPage ("EQ", tabSets->bottomPanelClips[5]);
    // Looked up after the page may have been added, so the index is valid. A tab that is already
    // current is not selected again.
    if (const int index = tabSets->bottomTabs.indexOfTab ("EQ"); index != tabSets->bottomTabs.getCurrentTabIndex())
        tabSets->bottomTabs.setCurrentTabIndex (index);
    setBottomPanelVisible (true);
}

// Decides what the tab shows, in this order: the slot it is bound to, then an EQ of the rack's
// row, then a placeholder.
void AppShell::refreshEqDetailView (Virodad::EffectDetailView* view)
{
    if (view == nullptr)
        return;
    const auto& state = store.getState();
    const int row = rackState->rackShowsMaster ? -1 : currentTrackIndex;
    // A bound view stays while it is pinned or already shows the row; else it follows the selection.
    if (view->slotName.isNotEmpty() && (view->isPinned() || view->trackIndex == row)
        && syncEffectDetailViewFromState (view))
    {
        // Reached when the sync, the last part of the test, has succeeded. If the bound slot is
        // gone the sync fails, and even a pinned view is re-targeted below.
        view->setPlaceholder (false, {});
        return;
    }
    // The old binding is dropped before a new slot is sought, so the view does not keep the
    // processor of a slot that it no longer shows.
    view->setProcessor (nullptr);
    view->slotName = {};

    const auto slots = Virodad::listEqSlots (engine, row);
    if (!slots.empty())
    {
        // Both lists are filled in step, so one index serves for the label and the slot name.
        juce::StringArray labels, names;
        for (const auto& choice : slots)
        {
            labels.add (choice.label);
            names.add (choice.slotName);
        }
        const auto remembered = eqTab->slotByTrackId.find (eqMemoryKey (state, row));
        // indexOf gives -1 when the remembered EQ is no longer on the row, and jmax turns that
        // into the first one. With EQs A and B, a remembered B gives 1, while a removed C gives 0.
        const int chosen = remembered != eqTab->slotByTrackId.end() ? juce::jmax (0, names.indexOf (remembered->second)) : 0;
        view->trackIndex = row;
        // Track and name have to be set before the sync, which finds the slot by them.
        view->slotName = names[chosen];
        view->setSlotChoices (labels, names, chosen);
        if (syncEffectDetailViewFromState (view))
            view->setPlaceholder (false, {});
        else
            view->setPlaceholder (true, juce::translate ("No EQ on this track"));
        return;
    }
    // Reached when the row has no EQ; the title then names the row itself. An unnamed track at
    // index 2 reads "Track 3".
    juce::String title = "Master";
    if (row >= 0 && row < (int) state.tracks.size())
    {
        title = state.tracks[(size_t) row].name;
        if (title.isEmpty())
            title = "Track " + juce::String (row + 1);
    }
    view->trackIndex = row;
    view->setTitle (title);
    view->setSlotChoices ({}, {}, -1);
    // Takes the modulator pointers away from the view, which would otherwise still point into the
    // slot shown before.
    view->applyModulatorBinding (nullptr, nullptr, nullptr, {});
    view->setPlaceholder (true, juce::translate (row == -1 ? "No EQ on the master bus" : "No EQ on this track"));
}

// Takes the tab away and deletes its view. The remembered choices in slotByTrackId stay, so a tab
// opened later finds them again.
void AppShell::closeEqDetailTab()
{
    // Read before docking, which can open the bottom panel. The end of the method compares with it
    // and hides a panel that was hidden at the start.
    const bool wasVisible = values.bottomPanelVisible;
    // A popped-out tab is docked first, so that it can then be removed from the bottom tabs like a
    // docked one.
    if (tabSets->bottomTabs.poppedOutTabNames().contains ("EQ"))
        dockPoppedOutTab ("EQ");
    if (const int index = tabSets->bottomTabs.indexOfTab ("EQ"); index >= 0)
    {
        // Has to be read before the removal, after which the index stands for another tab or for
        // none.
        const bool wasCurrent = tabSets->bottomTabs.getCurrentTabIndex() == index;
        tabSets->bottomTabs.removeTab (index);
        if (wasCurrent)
        {
            // Looked up after the removal, because that shifts the tabs behind the removed one.
            // Without a Rack tab the first tab is chosen.
            const int rack = tabSets->bottomTabs.indexOfTab ("Rack");
            tabSets->bottomTabs.setCurrentTabIndex (rack >= 0 ? rack : 0);
        }
    }
    // The host lets go of the view before the next line deletes it.
    eqTab->host.setContent (nullptr);
    eqTab->view.reset();
    if (!wasVisible && values.bottomPanelVisible)
        setBottomPanelVisible (false);
}

void AppShell::requestCloseEffectDetailView (Virodad::EffectDetailView* view, bool inWindow)
{
    // Lets the first request through and drops repeats, which can come while the posted message is
    // still waiting, for instance from a second click on close.
    if (view == nullptr || view->closeRequested)
        return;
    view->closeRequested = true;
    // The request can come from a callback of the view, and closing deletes the view, so the work
    // waits for a later message. Shell and view are both held weakly and tested there.
    juce::MessageManager::callAsync (
        [shell = juce::WeakReference<AppShell> (this), safe = juce::Component::SafePointer<Virodad::EffectDetailView> (view),
         inWindow]
        {
            if (shell == nullptr || safe == nullptr)
                return;
            if (!inWindow)
            {
                shell->closeEqDetailTab();
                return;
            }
            auto& windows = shell->editorWindows;
            // The window is found through the view it contains, since isParentOf also holds for a
            // view nested deeper. This does not depend on the slot's key, which may have changed
            // since the window was opened.
            for (auto it = windows.effectWindows.begin(); it != windows.effectWindows.end(); ++it)
                if (it->second.window != nullptr && it->second.window->isParentOf (safe.getComponent()))
                {
                    // The list entry goes first, while the key still exists. The map's erase then
                    // ends the iterator, so the loop has to stop right after it.
                    std::erase (windows.openEffectEditors, it->first);
                    windows.effectWindows.erase (it);
                    break;
                }
            shell->refreshRackViews (shell->store.getState());
        });
}

// Detail windows share the map and the key type of the plug-in effect windows, so closing and
// renumbering treat both alike. A place without a built-in effect opens nothing.
void AppShell::ensureInternalEffectDetailWindow (int slotIndex, int trackIndex)
{
    const Virodad::EffectSlotPlace place{trackIndex, slotIndex};
    auto* slot = Virodad::builtInEffectSlotAt (engine, place);
    if (slot == nullptr)
        return;
    const auto* twin = Virodad::stateEffectSlotAt (store.getState(), place);
    // Runs before the key is built, as the uid is part of it. The same uid becomes the view's
    // slotName below, by which each later look-up finds the slot.
    Virodad::nameUnnamedSlot (*slot, trackIndex == -1 && twin != nullptr ? twin->uid : juce::String());
    const Virodad::PluginEditorWindows::SlotKey key{trackIndex, slot->uid};
    if (auto found = editorWindows.effectWindows.find (key);
        found != editorWindows.effectWindows.end() && found->second.window != nullptr)
    {
        found->second.window->toFront (true);
        return;
    }
    auto view = std::make_unique<Virodad::EffectDetailView> (slot->builtInTypeId, false);
    if (view->getEditor() == nullptr)
        return;
    // Set before the sync, which looks for the slot by these two values.
    view->trackIndex = trackIndex;
    view->slotName = slot->uid;
    wireEffectDetailView (view.get(), true);
    // Fills the view before it goes into its window, so the window opens with the slot's values.
    syncEffectDetailViewFromState (view.get());
    const auto* stored = Virodad::stateEffectSlotAt (store.getState(), place);
    const auto name = stored != nullptr && stored->name.isNotEmpty() ? stored->name : view->getEditor()->getDisplayName();
    auto window = std::make_unique<Virodad::EffectDetailWindow> (std::move (view), Virodad::effectDetailTitle (place, name),
                                                                 *this);
    auto* shown = window.get();
    const auto placeKey = "effectdetail:" + slot->builtInTypeId;
    // Every later move is remembered at once, so another window of the type opens there.
    placeFloatingWindow (*shown, placeKey, true);
    // The window grows to hold the view, never shrinks.
    auto fit = [safe = juce::Component::SafePointer<Virodad::EffectDetailWindow> (shown)]
    {
        if (safe == nullptr)
            return;
        auto& v = safe->getView();
        const auto frame = safe->getContentComponentBorder(); // the borders and the title bar
        // The larger of 360 and the view's own width, plus the frame, but no less than the present
        // width. A view that wants 300 with a frame of 2 on each side needs 364; a window already
        // 500 wide stays at 500.
        const int width = juce::jmax (juce::jmax (360, v.preferredWidth()) + frame.getLeftAndRight(), safe->getWidth());
        const int height = juce::jmax (v.preferredHeight() + frame.getTopAndBottom(), safe->getHeight());
        // Skips the call when the size already fits, so a layout report caused by the resize
        // itself does not lead to another one.
        if (width != safe->getWidth() || height != safe->getHeight())
            safe->setSize (width, height);
    };
    // Run again at each change of layout and once right away, because the size just restored may
    // be too small for this view.
    shown->getView().onEditorLayoutChanged = fit;
    fit();
    shown->onCloseRequested = [this, safe = juce::Component::SafePointer<Virodad::EffectDetailWindow> (shown)]
    {
        // Can be called straight from the window's callback, as requestCloseEffectDetailView puts
        // the deletion off by itself.
        if (safe != nullptr)
            requestCloseEffectDetailView (&safe->getView(), true);
    };
    shown->onActivated = [this, safe = juce::Component::SafePointer<juce::Component> (shown)]
    { selectTrackOfEditorWindow (safe.getComponent()); };
    // Makes the shell a key listener of this window too, so keys pressed here reach the shell's
    // own handler as well as the piano's.
    shown->addKeyListener (this);
    // Key releases there are polled like those of a plug-in window, so no typed note sticks.
    attachTypingPianoKeys (*shown);
    shown->setVisible (true);
    // Registered once everything is wired. The flag marks the entry as a detail window, which is
    // what lets typed notes play while it is in front.
    auto& entry = editorWindows.effectWindows[key];
    entry.window = std::move (window);
    entry.showsBuiltInDetail = true;
    editorWindows.openEffectEditors.push_back (key);
}

// After an applied state: every detail window re-binds, or closes when its slot is gone.
void ShellEffectWindowOps::syncEffectDetailWindows (AppShell& shell)
{
    // Closing here just posts a message, so the map does not change while the loop runs over it;
    // erasing on the spot would break the loop. Plug-in windows fail the cast, and views that are
    // already closing are passed over.
    for (auto& [key, entry] : shell.editorWindows.effectWindows)
        if (auto* window = dynamic_cast<Virodad::EffectDetailWindow*> (entry.window.get()))
            if (auto& view = window->getView(); !view.closeRequested && !shell.syncEffectDetailViewFromState (&view))
                shell.requestCloseEffectDetailView (&view, true);
}

// Reads the state at each call and uses the rack's own label function, so both places show the
// same text for a source.
juce::String AppShell::getRoutingSourceName (juce::int64 sourceTrackId, const juce::String& sourceInputName) const
{
    return Virodad::Rack::sidechainSourceLabel (store.getState(), sourceTrackId, sourceInputName);
}
