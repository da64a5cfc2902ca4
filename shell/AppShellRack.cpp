// The rack tab's presenter and the store side of its intents.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/EffectWindowOps.h"
#include "shell/state/WindowOps.h"
#include "shell/state/EqTabState.h"
#include "shell/state/RackState.h"
#include "shell/state/ClockState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "shell/PluginEditorGuards.h"
#include "shell/state/MidiState.h"
#include "shell/ops/TrackFreeze.h"
#include "widgets/ModulatorSourceEntry.h"
#include "shell/ops/InputSourceMenus.h"
#include "engine/AutomationTargets.h"
#include "shell/RackIntentActions.h"
#include "shell/ops/AuxOutputRouting.h"
#include "shell/ops/InstrumentPanelOutputTargets.h"
#include "shell/SlotLanes.h"

#include "instrumentpanels/common/InstrumentPanels.h"
#include "mixer/TrackDisplayName.h"
#include "mixer/routing/RoutingEditRules.h"
#include "interchange/clipboard/EffectSlotClipboard.h"
#include "rack/BuiltInDeviceCatalogue.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "store/json/DeviceSlotJson.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "widgets/EffectDetailView.h"
#include "browser/BrowserDropController.h"
#include "rack/RackPresenter.h"
#include "shell/ClipMoveController.h"
#include "shell/EffectSelectionHost.h"
#include "shell/RackRuntimeReadings.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/MidiOps.h"
#include "shell/MidiController.h"

#include <algorithm>

// The rack's own steps, which only this file calls.
namespace
{
// The tag is never defined, as it serves purely as a template argument. Its unnamed namespace
// keeps the Steps specialization below local to this translation unit, so no other source can name
// it or clash with it.
struct RackTag;
}
// Steps is nested in AppShell, so its functions may use the shell's private members although they
// receive the shell as a parameter.
template <>
struct AppShell::Steps<RackTag>
{
    // The copied slots of a hosted plug-in take its running instance's state.
    static void takeLiveSlotStates (AppShell& shell, const Virodad::Rack::CopyEffectSlotsIntent& copy);
};

// The tab exists from construction on, which is why getRackTab can dereference it unchecked. The
// presenter, the runtime readings and the selection host are made later by wireRack, so code that
// may run before then tests them for null.
Virodad::ShellRackState::ShellRackState() : rackTab (std::make_unique<Rack::RackTabComponent>()) {}

// Defaulted here, where the headers of the owned types are included: a unique_ptr can delete its
// object only where the type is complete.
Virodad::ShellRackState::~ShellRackState() = default;

Virodad::Rack::RackTabComponent& AppShell::getRackTab() noexcept { return *rackState->rackTab; }

bool AppShell::isRackEffectChainBypassed() const noexcept { return rackState->rackChainBypassed; }

// This is the same flag the selection host reads through its presenterFlag callback, so the host
// and the shell cannot disagree on which chain is shown.
bool AppShell::rackPresenterFlag() const noexcept { return rackState->rackShowsMaster; }

juce::Component* AppShell::getInstrumentEqPopup() const noexcept { return rackState->shownEqPopup.getComponent(); }

// The rack (and the effect pickers) on the master's chain or the selected track's.
void AppShell::setRackShowsMaster (bool master)
{
    // Once wireRack has built the selection host, the change goes through it, and its
    // showMasterRack callback also moves the presenter. Before that, just the flag is stored. The
    // test below reads the flag back besides looking at the argument, so the arrangement's
    // selection is cleared only if the master really became the shown chain.
    if (rackState->effectSelectionHost != nullptr)
        rackState->effectSelectionHost->selectMaster (master);
    else
        rackState->rackShowsMaster = master;
    // The arrangement's rows mark the master while it is the selection; a
    // track chosen later marks itself through the store's selection.
    if (master && rackPresenterFlag() && arrangementPanel != nullptr && !shuttingDown)
        arrangementPanel->clearSelection();
}

// Builds the rack's helpers in the order they depend on each other: selection host, instrument
// panels and services, runtime readings, presenter, then the tab's callbacks. Nearly all the
// lambdas hold the shell by reference, so the shell must outlive the objects that store them.
void ShellWindowOps::wireRack (AppShell& shell)
{
    EffectSelectionHost::Callbacks selection;
    selection.presenterFlag = [&shell] { return shell.rackPresenterFlag(); };
    selection.showMasterRack = [&shell] (bool master)
    {
        // The flag is written even when there is no presenter yet. refreshRackView selects from
        // this flag on each run, so an early choice still takes effect once the presenter exists.
        shell.rackState->rackShowsMaster = master;
        if (shell.rackState->rackPresenter != nullptr)
        {
            if (master)
                shell.rackState->rackPresenter->selectMaster();
            else
                shell.rackState->rackPresenter->selectTrack (shell.currentTrackIndex);
        }
        shell.layoutRackBypassAllButton();
    };
    selection.refreshRackTab = [&shell] { shell.refreshRackTabIfShown(); };
    selection.refreshEqTab = [&shell]
    {
        // The tab is recognised by its name, so renaming it without changing this text would
        // silently stop the refresh. A hidden EQ view is left alone.
        if (shell.eqTab->view != nullptr && shell.getCurrentBottomTabName() == "EQ")
            shell.refreshEqDetailView (shell.eqTab->view.get());
    };
    selection.refreshInstrumentOutputs = [&shell] { shell.refreshInstrumentOutputTargets(); };
    shell.rackState->effectSelectionHost = std::make_unique<EffectSelectionHost> (std::move (selection));

    registerInstrumentPanels();
    ShellWindowOps::wireRackInstrumentServices (shell);
    Virodad::Rack::RackPresenter::Dependencies d;
    // The explicit reference return type matters: a lambda without it would return a copy of the
    // whole state, and the reference handed on to the presenter would then outlive that copy.
    d.getState = [&shell]() -> const VirodadStore::AppState& { return shell.store.getState(); };
    d.trackColour = [] (const VirodadStore::TrackState& t) { return Virodad::trackColourFor (t.customColor, t.colorIndex); };
    d.masterColour = [&shell] { return shell.masterBusColour(); };
    d.audioInputLabel = [&shell] (const VirodadStore::TrackState& t)
    { return shell.describeTrackAudioInput (t.audioInputChannelIndex, t.audioInputStereo); };
    // What the rack's output menu offers: the master, none, every track the
    // signal may reach without a loop, and the device's outputs.
    d.routingTargets = [&shell] (int trackIndex)
    {
        // Target ids carry their kind: 0 is the master, -1 is none, a track entry uses its
        // trackId, and interface outputs use large negative numbers. The navigation branch in
        // handleRackIntent reads the same ids, so both must change together.
        std::vector<Virodad::Rack::RackRoutingTargetViewModel> targets{{0, "Master Bus", 1.0f},
                                                                         {-1, "None (sidechain only)", 1.0f}};
        const auto& state = shell.store.getState();
        // A bad index gives a wholly empty list, without even the master and none entries prepared
        // above.
        if (trackIndex < 0 || trackIndex >= (int) state.tracks.size())
            return std::vector<Virodad::Rack::RackRoutingTargetViewModel>{};
        const auto& source = state.tracks[(size_t) trackIndex];
        const auto& current = source.effectOutputBusTargets;
        for (const auto& t : state.tracks)
        {
            // A track that is already a target stays in the list even if the cycle rule would now
            // refuse it, so an existing route does not vanish from the menu. The source track
            // itself is skipped in either case.
            const bool routed = std::find (current.begin(), current.end(), t.trackId) != current.end();
            if (t.trackId == source.trackId
                || (!routed && Virodad::RoutingEditRules::wouldCreateRoutingCycle (state, source.trackId, t.trackId)))
                continue;
            targets.push_back ({t.trackId, Virodad::trackDisplayName (t) + " Bus", 1.0f});
        }
        // The channel is packed into the id as -1000000 minus the channel: channel 0 becomes
        // -1000000 and channel 3 becomes -1000003. That keeps outputs apart from -1 for none and 0
        // for the master. Choices with a negative channel are left out.
        for (const auto& [channel, label] : shell.getAudioInterfaceOutputChoices())
            if (channel >= 0)
                targets.push_back ({-1000000 - (juce::int64) channel, label, 1.0f});
        return targets;
    };
    // 1 while a frozen track still matches its render, 2 once it changed.
    d.freezeState = [&shell] (const VirodadStore::TrackState& t) { return shell.getFreezeStatus (t); };
    d.onIntent = [&shell] (const Virodad::Rack::RackIntent& i) { shell.handleRackIntent (i); };
    // A MIDI router sends to the tracks that play MIDI, its own first, and to
    // the enabled MIDI outputs.
    d.midiRouterTargets = [&shell] (int trackIndex)
    {
        Virodad::Rack::RackMidiRouterTargetsViewModel targets;
        const auto& tracks = shell.store.getState().tracks;
        // Returning here also leaves out the MIDI outputs, so an index outside the track list gets
        // no targets of either kind.
        if (trackIndex < 0 || trackIndex >= (int) tracks.size())
            return targets;
        const auto& own = tracks[(size_t) trackIndex];
        using Type = VirodadStore::TrackState::Type;
        const auto playsMidi = [] (const VirodadStore::TrackState& t)
        { return t.type == Type::Instrument || t.type == Type::Drums; };
        // The router's own track is added ahead of the loop, which then skips its index; this puts
        // it first and prevents a second entry. Targets are named by trackUid, not by index.
        if (playsMidi (own) && own.trackUid.isNotEmpty())
            targets.trackTargets.emplace_back (own.trackUid, juce::translate ("This track"));
        for (int i = 0; i < (int) tracks.size(); ++i)
            if (const auto& t = tracks[(size_t) i]; i != trackIndex && playsMidi (t))
                targets.trackTargets.emplace_back (t.trackUid, t.name.isNotEmpty() ? t.name : "Track " + juce::String (i + 1));
        // The controller's outputs: a configured port the system does not offer is not one.
        if (auto* midi = shell.midiState->midiController.get())
            for (const auto& output : midi->snapshotMidiOutputEntries())
                if (output.enabled && output.id.isNotEmpty())
                    targets.deviceTargets.emplace_back (output.id, output.name.isNotEmpty() ? output.name : output.id);
        return targets;
    };
    // Made before the presenter, which receives it as a plain pointer. The shell's rack state owns
    // the object, so it must not be replaced or destroyed while the presenter may still use it.
    shell.rackState->rackRuntime = std::make_unique<Virodad::RackRuntimeReadings> (shell.engine);
    shell.rackState->rackRuntime->effectSlotCount = [&shell] (int t) {
        const auto& tracks = shell.store.getState().tracks;
        // An index outside the store's list counts as a chain without slots, so a caller may ask
        // with -1 or with a track that has since been removed.
        return t >= 0 && t < (int) tracks.size() ? (int) tracks[(size_t) t].effects.size() : 0;
    };
    shell.rackState->rackRuntime->masterSlotCount = [&shell] { return (int) shell.store.getState().project.masterEffects.size(); };
    shell.rackState->rackRuntime->storedTrack = [&shell] (int t) -> const VirodadStore::TrackState* {
        const auto& tracks = shell.store.getState().tracks;
        // The pointer leads into the store's own track list and is null for an index outside it.
        // It is meant for use at once, since a change to that list can leave it dangling.
        return t >= 0 && t < (int) tracks.size() ? &tracks[(size_t) t] : nullptr;
    };
    shell.rackState->rackRuntime->storedMasterEffects = [&shell] { return &shell.store.getState().project.masterEffects; };
    shell.rackState->rackRuntime->editorWindows = &shell.editorWindows;
    d.runtime = shell.rackState->rackRuntime.get();
    // The dependencies are moved into the presenter, so anything added to them has to be set above
    // this line.
    shell.rackState->rackPresenter = std::make_unique<Virodad::Rack::RackPresenter> (std::move (d));
    // Intents from the tab go to the presenter first, whose onIntent dependency leads on to
    // handleRackIntent. If there is no presenter, the tab calls handleRackIntent directly. The
    // pointer is tested at each call, not when the callback is set.
    shell.rackState->rackTab->onIntent = [&shell] (const Virodad::Rack::RackIntent& i) {
        if (shell.rackState->rackPresenter != nullptr)
            shell.rackState->rackPresenter->handleIntent (i);
        else
            shell.handleRackIntent (i);
    };
    shell.rackState->rackTab->clipboardKind = [] { return appClipboard().kind; };
    shell.rackState->rackTab->ensureCloudSampleCached = [&shell] (const juce::String& key, std::function<void (const juce::File&)> onReady) {
        shell.ensureCloudSampleCached (key, std::move (onReady));
    };
    // A track's instrument modulator input, as the vocoder's source chooser offers it.
    auto trackOf = [&shell] (const Virodad::Rack::RackOwner& o) {
        // The lambdas below capture this helper by value because it is a local of wireRack and is
        // gone by the time they run. It resolves the owner against the state and current track at
        // the moment of the call.
        return Virodad::resolveRackTrack (shell.store.getState(), o, shell.currentTrackIndex);
    };
    shell.rackState->rackTab->modulatorSourcesFor = [&shell, trackOf] (const Virodad::Rack::RackOwner& o) {
        const int t = trackOf (o);
        // An owner that resolves to no track gets an empty list, so listModulatorSources is not
        // called with a negative index.
        return t < 0 ? std::vector<Virodad::ModulatorSourceEntry>{} : shell.listModulatorSources (t);
    };
    // The two has-automation questions: by track index, and by rack owner
    // (the master, else its index while it lies in the track list, else the
    // track its id names; an owner naming no track has none).
    shell.trackHasAutomation = [&shell] (int index, const juce::String& id) { return shell.hasAutomationFor (index, id); };
    // "Add clip automation" needs the clip open for editing to lie on the rack's track.
    shell.rackState->rackTab->isSelectedClipOnTrack = [&shell] (const Virodad::Rack::RackOwner& o) {
        const auto& state = shell.store.getState();
        const auto& view = state.editorView;
        // The clip the editors show: the one chosen for editing, else the first selected.
        const auto id = view.editingContentId != 0 ? view.editingContentId
                        : view.selectedContentIds.empty() ? juce::int64 {0}
                                                          : view.selectedContentIds.front();
        // Id 0 stands for no clip, neither being edited nor selected. The master is refused as
        // well, since the question is about a track's clips.
        if (o.isMaster() || id == 0)
            return false;
        const auto* clip = state.findContent (id);
        // The owner is matched by its trackId, not by its index, so the answer still fits after
        // tracks have been reordered. The clip counts as lying on the track only if that track's
        // contentIds list it.
        const int track = state.findTrackIndex (o.trackId);
        return clip != nullptr && track >= 0
               && std::find (state.tracks[(size_t) track].contentIds.begin(), state.tracks[(size_t) track].contentIds.end(),
                             clip->id)
                      != state.tracks[(size_t) track].contentIds.end();
    };
    shell.rackState->rackTab->hasAutomationFor = [&shell] (const Virodad::Rack::RackOwner& o, const juce::String& id) {
        // Asks through trackHasAutomation, set above, after automationTrackOf has turned the owner
        // into an index, so both forms of the question share one answer.
        return shell.trackHasAutomation (shell.automationTrackOf (o), id);
    };
    shell.rackState->rackTab->chooseModulatorSource = [&shell, trackOf] (const Virodad::Rack::RackOwner& o, int id) {
        // The choice is dropped without notice if the owner no longer resolves to a track.
        if (const int t = trackOf (o); t >= 0)
            shell.setInstrumentModulatorSource (t, id);
    };
}

void AppShell::refreshRackView()
{
    // Harmless before wireRack has run: without a presenter there is no view model to build.
    if (rackState->rackPresenter == nullptr)
        return;
    // The selection is set again on each refresh, so the view model below is built for the present
    // flag and currentTrackIndex even if either changed without telling the presenter.
    if (rackState->rackShowsMaster)
        rackState->rackPresenter->selectMaster();
    else
        rackState->rackPresenter->selectTrack (currentTrackIndex);
    // The view model goes in before the output targets, because those are handed to the tab's
    // chain and have to reach the panels it holds after this update.
    rackState->rackTab->setViewModel (rackState->rackPresenter->buildViewModel());
    refreshInstrumentOutputTargets();
}

std::vector<Virodad::OutputTarget> AppShell::listAudioInterfaceOutputTargets()
{
    return Virodad::interfaceOutputTargets (getAudioInterfaceOutputChoices());
}

// The bus tracks and interface outputs the rack's instrument panels route to.
void AppShell::refreshInstrumentOutputTargets()
{
    // While the master is shown, -1 is passed in place of the selected track.
    Virodad::giveInstrumentPanelOutputTargets (rackState->rackTab->getChain(), store.getState(),
                                               rackState->rackShowsMaster ? -1 : currentTrackIndex,
                                               getAudioInterfaceOutputChoices());
}

// Called by handleRackIntent after the plan has changed the clipboard and before the plan's
// actions run. At that point copy.slotIndices still fit both the stored records and the running
// slots. It replaces the clipboard's slot list and leaves its kind as the plan set it.
void AppShell::Steps<RackTag>::takeLiveSlotStates (AppShell& shell, const Virodad::Rack::CopyEffectSlotsIntent& copy)
{
    // The store holds a hosted plug-in's state as it was last saved; a copy
    // takes what the running instance holds now, before a cut removes it.
    const auto& state = shell.store.getState();
    auto& clipboard = appClipboard();
    const int track = copy.owner.isMaster() ? -1 : Virodad::resolveRackTrack (state, copy.owner, shell.currentTrackIndex);
    if (copy.slotKind == Virodad::Rack::RackSlotKind::MidiEffect)
    {
        // The master resolves to -1 above, so a MIDI effect copy from it ends here with the
        // clipboard unchanged.
        if (track < 0 || track >= (int) state.tracks.size())
            return;
        const auto& records = state.tracks[(size_t) track].midiEffects;
        // The engine is asked only for tracks below maxTracks. A track past that limit, or one
        // without an engine object, is copied from its stored records alone.
        auto* live = track < HostAudioProcessor::maxTracks ? shell.engine.getTrack (track) : nullptr;
        std::vector<juce::var> values;
        if (live != nullptr)
        {
            // The lock keeps the running chain from changing while its slots are read. It is a
            // spin lock, where waiting threads burn time, so the scope ends before the values are
            // turned back into slot records.
            const juce::SpinLock::ScopedLockType lock (live->midiChainLock);
            values = midiEffectSlotsToClipboardVars (records, &live->midiEffectSlots, copy.slotIndices);
        }
        else
            values = midiEffectSlotsToClipboardVars (records, nullptr, copy.slotIndices);
        clipboard.midiEffectSlots.clear();
        for (const auto& v : values)
            clipboard.midiEffectSlots.push_back (VirodadStore::midiEffectSlotStateFromVar (v));
        return;
    }
    // This guard must come before the lines below, where a negative track means the master.
    // Without it, an owner whose track is gone would resolve to -1 and the master's effects would
    // be copied instead.
    if (!copy.owner.isMaster() && (track < 0 || track >= (int) state.tracks.size()))
        return;
    const auto& records = track < 0 ? state.project.masterEffects : state.tracks[(size_t) track].effects;
    auto* liveTrack = track >= 0 && track < HostAudioProcessor::maxTracks ? shell.engine.getTrack (track) : nullptr;
    std::vector<juce::var> values;
    // The master and the tracks each have their own chain lock, so the lock taken has to belong to
    // the chain being read. With no running track there is nothing to lock, and the stored records
    // are used as they are.
    if (track < 0)
    {
        const juce::SpinLock::ScopedLockType lock (shell.engine.masterChainLock);
        values = effectSlotsToClipboardVars (records, &shell.engine.masterEffectSlots, copy.slotIndices);
    }
    else if (liveTrack != nullptr)
    {
        const juce::SpinLock::ScopedLockType lock (liveTrack->effectChainLock);
        values = effectSlotsToClipboardVars (records, &liveTrack->effectSlots, copy.slotIndices);
    }
    else
        values = effectSlotsToClipboardVars (records, nullptr, copy.slotIndices);
    clipboard.effectSlots.clear();
    for (const auto& v : values)
        clipboard.effectSlots.push_back (VirodadStore::effectSlotStateFromVar (v));
}

// The rack tab (AppShellRack.cpp): every rack intent ends here; the
// store's share becomes actions under their undo labels.
void AppShell::handleRackIntent (const Virodad::Rack::RackIntent& intent)
{
    using namespace Virodad::Rack;
    // The track an owner addresses now; -1 when there is none.
    const auto ownerTrack = [this] (const RackOwner& o) {
        return Virodad::resolveRackTrack (store.getState(), o, currentTrackIndex);
    };
    // A device dropped on a track's rack is the browser's drop: its labels,
    // default states, selection, the instrument swap's question and preset.
    if (const auto* drop = std::get_if<DropBrowserPluginIntent> (&intent); drop != nullptr && !drop->owner.isMaster())
    {
        // A drop on the master's rack does not enter this block. It matches none of the later
        // branches either, and so reaches planRackIntent near the end.
        const int track = ownerTrack (drop->owner);
        if (track < 0 || drop->path.isEmpty() || browserDropController == nullptr)
            return;
        // A slot kind that is neither instrument nor MIDI effect is treated as an audio effect. An
        // instrument drop takes no insert index, as it fills the track's one instrument place.
        if (drop->slotKind == RackSlotKind::Instrument)
            browserDropController->handleInstrumentDrop (track, drop->path, drop->presetIndex, drop->presetName, drop->uid);
        else if (drop->slotKind == RackSlotKind::MidiEffect)
            browserDropController->handleMidiEffectDrop (track, drop->path, drop->insertIndex, drop->uid);
        else
            browserDropController->handleEffectDrop (track, drop->path, drop->name, drop->insertIndex, drop->uid);
        return;
    }
    // Effects and MIDI effects open a menu for the requested position. An instrument has no
    // position, so it goes straight to loadInstrument with an empty area, and only if the owner
    // resolves to a track.
    if (const auto* add = std::get_if<AddSlotIntent> (&intent))
    {
        // The master chain holds effects only: its add asks for no kind.
        if (add->owner.isMaster())
            showAddMasterEffectMenuAtIndex (add->insertIndex);
        else if (add->slotKind == RackSlotKind::MidiEffect)
            showAddMidiEffectMenuForTrack (ownerTrack (add->owner), add->insertIndex);
        else if (add->slotKind != RackSlotKind::Instrument)
            showAddEffectMenuAtIndexForTrack (ownerTrack (add->owner), add->insertIndex);
        else if (const int track = ownerTrack (add->owner); track >= 0)
            loadInstrument ({}, track);
        return;
    }
    // Just audio effects are removed here. Removing an instrument or a MIDI effect fails this test
    // and goes on to planRackIntent, whose plan can ask for the instrument's removal through
    // removesInstrument.
    if (const auto* remove = std::get_if<RemoveSlotIntent> (&intent);
        remove != nullptr && remove->slotKind == RackSlotKind::AudioEffect)
    {
        if (remove->owner.isMaster())
            removeMasterEffectAtIndex (remove->slotIndex);
        else if (const int track = ownerTrack (remove->owner); track >= 0)
            removeEffectAtIndex (track, remove->slotIndex);
        return;
    }
    if (const auto* replace = std::get_if<ReplaceSlotIntent> (&intent))
    {
        // The return at the end of this block covers the master too: a replace request there for a
        // MIDI effect slot opens no menu and goes no further.
        if (replace->slotKind != RackSlotKind::Instrument)
        {
            if (replace->owner.isMaster())
            {
                if (replace->slotKind == RackSlotKind::AudioEffect)
                    showReplaceMasterEffectMenu (replace->slotIndex, replace->anchor);
            }
            else if (replace->slotKind == RackSlotKind::MidiEffect)
                showReplaceMidiEffectMenuForTrack (ownerTrack (replace->owner), replace->slotIndex, replace->anchor);
            else
                showReplaceEffectMenuForTrack (ownerTrack (replace->owner), replace->slotIndex, replace->anchor);
            return;
        }
        // A request without an area (a key or a command) points at the slot.
        if (const int track = replace->owner.isMaster() ? -1 : ownerTrack (replace->owner); track >= 0)
        {
            // An area sent with the request wins. The slot's screen bounds are used only when that
            // area is empty and the slot is on screen; otherwise loadInstrument receives the empty
            // area.
            auto anchor = replace->anchor;
            if (const auto* slot = rackState->rackTab->getChain().findSlotHost (RackSlotKind::Instrument, 0);
                anchor.isEmpty() && slot != nullptr && slot->isShowing())
                anchor = slot->getScreenBounds();
            loadInstrument (anchor, track);
        }
        return;
    }
    if (const auto* toggle = std::get_if<ToggleEditorIntent> (&intent))
    {
        // Here -1 always means the master. An owner that is not the master but has a negative
        // index means the selected track, so the two cases must be told apart before the index is
        // used.
        const int track = toggle->owner.isMaster()          ? -1
                          : toggle->owner.trackIndex < 0 ? currentTrackIndex
                                                           : toggle->owner.trackIndex;
        // A plain toggle closes an effect's open window; an open request only opens or focuses it.
        const auto effectWindowOpen = [&]
        {
            // Effect windows are keyed by track and slot uid, with -1 as the master's track, so an
            // open window is found again after its slot has moved. The uid is read from the
            // engine's slot, not from the store.
            if (toggle->owner.isMaster() || toggle->slotKind == RackSlotKind::AudioEffect)
            {
                const auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, track, toggle->slotIndex);
                return slot != nullptr && slot->uid.isNotEmpty()
                       && editorWindows.effectWindows.count ({track, slot->uid}) != 0;
            }
            const auto* owner = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
            // The slot index may be out of date by the time the intent arrives, so it is checked
            // against the running chain before it is used.
            if (owner == nullptr || toggle->slotIndex < 0 || toggle->slotIndex >= owner->midiEffectSlots.size())
                return false;
            const auto* slot = owner->midiEffectSlots[toggle->slotIndex];
            return slot != nullptr && editorWindows.midiEffectWindows.count ({track, slot->uid}) != 0;
        };
        // With the window open, a plain toggle makes this true and closes it, while a request with
        // ensureOpen makes it false and goes to the opening calls. Instruments are left out
        // because their branch below tests their own windows.
        const bool closing = toggle->slotKind != RackSlotKind::Instrument && !toggle->ensureOpen && effectWindowOpen();
        if (toggle->owner.isMaster())
            toggleMasterEffectEditor (toggle->slotIndex, !closing);
        else if (toggle->slotKind == RackSlotKind::AudioEffect)
        {
            if (closing)
                setEffectEditorShown (toggle->slotIndex, false, track);
            else
                ensureEffectEditor (toggle->slotIndex, track);
        }
        else if (toggle->slotKind == RackSlotKind::MidiEffect)
        {
            if (closing)
                setMidiEffectEditorShown (toggle->slotIndex, false, track);
            else
                ensureMidiEffectEditor (toggle->slotIndex, track);
        }
        else if (toggle->slotKind == RackSlotKind::Instrument
                 && !(toggle->ensureOpen && editorWindows.instrumentWindows.count (track) != 0))
        {
            // The condition above leaves an instrument window that is already open alone when
            // ensureOpen is set, rather than toggling it. The current-track call needs the shell
            // and the engine to agree on the track: with the shell on 2 and the engine on 1,
            // toggleInstrumentEditor gets 2.
            if (toggle->owner.trackIndex < 0 && track == engine.currentTrackIndex)
                openCurrentTrackInstrumentEditor();
            else
                toggleInstrumentEditor (track);
        }
        return;
    }
    // A device knob's automation menu and its moves (the master is track -1).
    const auto intentTrack = [this] (const RackOwner& o) { return automationTrackOf (o); };
    if (const auto* lane = std::get_if<AddAutomationIntent> (&intent))
    {
        if (lane->clipAutomation)
            addClipAutomationLane (intentTrack (lane->owner), lane->parameterId);
        else
        {
            // Asked again on the same knob, the shown lane is hidden.
            const int track = intentTrack (lane->owner);
            // The lanes pointer stays null for an index outside the track list. No lane then
            // counts as shown, and the request goes on to showAutomationLane.
            const auto& state = store.getState();
            const auto* lanes = track == -1 ? &state.project.masterAutomationLanes
                                : track >= 0 && (size_t) track < state.tracks.size() ? &state.tracks[(size_t) track].automationLanes
                                                                                     : nullptr;
            // A lane may be stored under the parameter's id or under its alias, so both are
            // compared. The empty test keeps a parameter without an alias from matching a lane
            // with an empty id.
            const auto alias = trackTargetAlias (lane->parameterId);
            juce::String shownId;
            if (lanes != nullptr)
                for (const auto& l : *lanes)
                    if (l.enabled && (l.parameterId == lane->parameterId || (alias.isNotEmpty() && l.parameterId == alias)))
                    {
                        // Keeps the id the lane is stored under, which may be the alias, so the
                        // action below switches off that very lane. Disabled lanes do not match,
                        // so asking for one shows it again.
                        shownId = l.parameterId;
                        break;
                    }
            if (shownId.isNotEmpty())
                store.dispatch (VirodadStore::SetAutomationLaneEnabledAction{
                    track, shownId, false, VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false)});
            else
                showAutomationLane (track, lane->parameterId);
        }
        return;
    }
    if (const auto* moved = std::get_if<RecordAutomationIntent> (&intent))
    {
        recordParameterAutomation (intentTrack (moved->owner), moved->parameterId, moved->value);
        return;
    }
    // The rack's freeze pill: its track, or the selected one; never the master.
    if (std::holds_alternative<RefreezeTrackIntent> (intent) || std::holds_alternative<UnfreezeTrackIntent> (intent))
    {
        // The outer test admits just these two intents, so a null refreeze means the other one is
        // held and std::get cannot throw.
        const auto* refreeze = std::get_if<RefreezeTrackIntent> (&intent);
        const auto owner = refreeze != nullptr ? refreeze->owner : std::get<UnfreezeTrackIntent> (intent).owner;
        if (const int track = owner.isMaster() ? -1 : ownerTrack (owner); track >= 0)
        {
            if (refreeze != nullptr)
                freezeTracks ({track});
            else
                unfreezeTracks ({track});
        }
        return;
    }
    if (const auto* outputs = std::get_if<ShowInstrumentOutputsIntent> (&intent))
    {
        if (!outputs->owner.isMaster())
            if (const int track = ownerTrack (outputs->owner); track >= 0)
                showInstrumentOutputsMenu (outputs->anchor, track);
        return;
    }
    if (const auto* detail = std::get_if<OpenEffectDetailTabIntent> (&intent))
    {
        const int track = detail->owner.isMaster()          ? -1
                          : detail->owner.trackIndex < 0 ? currentTrackIndex
                                                           : detail->owner.trackIndex;
        // The chain stays null when the engine has no such track, and the request is then ignored.
        // The slot index is checked against the engine's chain, because the uid is taken from
        // there.
        const juce::OwnedArray<EffectSlot>* chain = nullptr;
        if (track == -1)
            chain = &engine.masterEffectSlots;
        else if (auto* t = engine.getTrack (track))
            chain = &t->effectSlots;
        if (chain != nullptr && detail->slotIndex >= 0 && detail->slotIndex < chain->size())
            showEffectDetailTab (track, (*chain)[detail->slotIndex]->uid);
        return;
    }
    if (const auto* key = std::get_if<ShowSidechainSourceMenuIntent> (&intent))
    {
        // Master keys are not chosen here; the menu checks the track and slot.
        if (key->owner.isMaster() || key->slotKind != RackSlotKind::AudioEffect)
            return;
        showSidechainSourceMenuForSlot (key->owner.trackIndex < 0 ? currentTrackIndex : key->owner.trackIndex,
                                        key->slotIndex, key->anchor);
        return;
    }
    if (const auto* go = std::get_if<NavigateToRoutingTargetIntent> (&intent))
    {
        // Negative ids are "None" and the interface outputs from routingTargets, which have no
        // rack to go to. Thus -1 and -1000003 both end here, 0 opens the master's rack, and other
        // ids are looked up as tracks.
        if (go->targetId < 0)
            return;
        if (go->targetId == 0)
        {
            showMasterRack();
            refreshEqDetailView (eqTab->view.get());
            return;
        }
        if (const int index = store.getState().findTrackIndex (go->targetId); index >= 0)
        {
            // The master flag is cleared before the track is selected, so refreshes that follow
            // the selection already build the track's rack. If the target track no longer exists,
            // the selection stays as it is and the views are still refreshed.
            setRackShowsMaster (false);
            selectTrack (index);
        }
        refreshRackForActiveTrack();
        refreshEqDetailView (eqTab->view.get());
        return;
    }
    if (std::holds_alternative<SendRecorderTakeToTrackIntent> (intent)
        || std::holds_alternative<SendRecorderExcerptToTrackIntent> (intent))
    {
        const auto* take = std::get_if<SendRecorderTakeToTrackIntent> (&intent);
        const auto* excerpt = std::get_if<SendRecorderExcerptToTrackIntent> (&intent);
        // Exactly one of the two pointers is set here. Both intents are read through their common
        // RackSlotRef part, so the owner and slot are worked out once for either.
        const auto& ref = take != nullptr ? (const RackSlotRef&) *take : (const RackSlotRef&) *excerpt;
        const int track = ref.owner.kind == RackOwner::Kind::Master ? -1
                          : ref.owner.trackIndex < 0              ? currentTrackIndex
                                                                  : ref.owner.trackIndex;
        if (take != nullptr)
            placeRecorderTakeOnTrack (track, ref.slotIndex);
        else
            placeRecorderExcerptOnTrack (track, ref.slotIndex);
        return;
    }
    if (const auto* open = std::get_if<OpenMidiRecorderTakeIntent> (&intent))
    {
        // A negative result means there is no track to read the recorder from, and the request is
        // dropped. The save and send branches below follow the same rule.
        if (const int track = ShellMidiOps::midiRecorderTrack (*this, open->owner); track >= 0)
            openMidiRecorderTake (track, open->slotIndex);
        return;
    }
    if (const auto* save = std::get_if<SaveMidiRecorderTakeIntent> (&intent))
    {
        if (const int track = ShellMidiOps::midiRecorderTrack (*this, save->owner); track >= 0)
            saveMidiRecorderTake (track, save->slotIndex);
        return;
    }
    if (const auto* note = std::get_if<PreviewMidiNoteIntent> (&intent))
    {
        // The audition track first: the render plays the note through it.
        if (const int track = note->owner.isMaster() ? -1 : ownerTrack (note->owner); track >= 0)
        {
            engine.setAuditionTrack (track);
            engine.sendTrackNote (track, note->sourceId, note->message);
        }
        return;
    }
    if (const auto* send = std::get_if<SendMidiRecorderTakeToTrackIntent> (&intent))
    {
        if (const int track = ShellMidiOps::midiRecorderTrack (*this, send->owner); track >= 0)
            sendMidiRecorderTakeToTrack (track, send->slotIndex);
        return;
    }
    // Intents not answered above, such as copying slots or removing a MIDI effect, are planned
    // against the present state and clipboard. The plan only describes the work; the steps below
    // carry it out, and their order matters because its slot indices belong to the state as it is
    // now.
    const auto plan = Virodad::planRackIntent (store.getState(), currentTrackIndex, intent, appClipboard());
    // This has to run before the actions below: if they remove the copied slots, the running
    // instances would be gone and their indices would point elsewhere.
    if (const auto* copy = std::get_if<CopyEffectSlotsIntent> (&intent); copy != nullptr && plan.clipboardChanged)
        Steps<RackTag>::takeLiveSlotStates (*this, *copy);
    // An empty action list gives false. That makes the call to front() further down valid, since
    // an empty transaction name gets that far only when at least one action moves slots.
    const bool slotsMove = std::any_of (plan.actions.begin(), plan.actions.end(), Virodad::movesEffectSlots);
    // Even a single action takes this path if it moves slots, because lane renames may join it.
    // Two actions under a transaction name also become one step, while actions with neither reason
    // are dispatched one by one.
    if (slotsMove || (plan.transaction.isNotEmpty() && plan.actions.size() > 1))
    {
        // The lane renames and the edit are one undo step under the edit's label.
        const auto label = plan.transaction.isNotEmpty()
                               ? plan.transaction
                               : VirodadStore::getActionUndoInfo (plan.actions.front()).label;
        VirodadStore::StateStore::ScopedTransaction step (store, label);
        for (const auto& a : plan.actions)
            Virodad::dispatchWithSlotLanes (store, effectLaneKeeper, a);
    }
    else
        for (const auto& a : plan.actions)
            store.dispatch (a);
    // Runs after the plan's actions have been dispatched and their transaction, if there was one,
    // has closed, so this removal is not part of that step.
    if (plan.removesInstrument)
        removeInstrumentFromTrack (plan.removalTrack);
    if (!plan.effectRemovals.empty())
    {
        {
            // Each removal's own step folds into the selection's one.
            std::optional<VirodadStore::StateStore::ScopedTransaction> step;
            // The step is optional because a plan without a transaction name leaves the removals
            // under their own undo steps. The enclosing block ends the step before the view is
            // refreshed.
            if (plan.transaction.isNotEmpty())
                step.emplace (store, plan.transaction);
            // Slots go one at a time in the plan's order, so each index must still be right after
            // the removals before it. For slots 1 and 3, the order 3, 1 works; with 1 first, the
            // old slot 3 would already sit at 2. A negative removalTrack means the master's chain.
            for (const int slot : plan.effectRemovals)
                plan.removalTrack < 0 ? removeMasterEffectAtIndexImpl (slot, true)
                                      : removeEffectAtIndexImpl (plan.removalTrack, slot, true);
        }
        // One refresh serves the whole group of removals, after the last of them is finished.
        if (plan.transaction.isNotEmpty())
            refreshRackView();
    }
    // Comes after the edits, so the master's rack is shown with their result already in the store.
    if (plan.showsMasterRack)
        showMasterRack();
    if (plan.statusMessage.isNotEmpty())
        showStatusMessage (plan.statusMessage, 3000);
}
