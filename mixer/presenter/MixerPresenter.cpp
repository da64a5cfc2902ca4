/*
 * Turns each mixer intent into either a store action or a call to a shell hook. handleIntent()
 * picks the matching Handlers overload, which checks the indices it needs, clamps values,
 * dispatches with undo information and, for some values, passes a 0 to 1 version on for
 * automation. Track index -1 stands for the master in the insert and automation paths. Some hooks
 * are tested first and skipped when unset; others, such as selectTrack, are called directly and
 * must be set by the shell.
 */
#include "mixer/presenter/MixerPresenter.h"

#include "engine/HostAudioProcessor.h"
#include "mixer/routing/RoutingEditRules.h"
#include "store/Action.h"
#include "store/StateStore.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
using namespace Mixer;
namespace S = VirodadStore;

namespace
{
// Callers follow a pattern: values that move continuously, such as gain, pan and mix, pass true
// for both flags; toggles, renames and added tracks pass records without merge; selection and
// collapsing pass neither.
S::ActionUndoInfo undoInfo (const char* label, bool records, bool merge)
{
    return S::makeActionUndoInfo (label, records, merge);
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

MixerPresenter::MixerPresenter (ShellHooks h) : hooks (std::move (h)) {}

const S::AppState& MixerPresenter::state() const { return store().getState(); }

// The value is forwarded unchanged, so callers scale it to the parameter's 0 to 1 range
// beforehand.
void MixerPresenter::automation (int trackIndex, const juce::String& parameterId, float value) const
{
    if (hooks.recordParameterAutomation)
        hooks.recordParameterAutomation (trackIndex, parameterId, value);
}

void MixerPresenter::status (const juce::String& text) const
{
    if (hooks.showStatusMessage && text.isNotEmpty())
        hooks.showStatusMessage (text);
}

// One handler per intent; each reads the newest state when it runs.
struct MixerPresenter::Handlers
{
    // Refers to the presenter that created it; handleIntent() makes a new Handlers for each
    // intent, so nothing is kept here between two intents.
    MixerPresenter& p;

    S::StateStore& store() const { return p.store(); }
    const S::AppState& state() const { return p.state(); }
    const ShellHooks& hooks() const { return p.hooks; }

    // An id of 0 means that the intent carries no id and its index counts. Any other id wins over
    // the index, so an intent built before tracks were moved still reaches its track. Callers
    // treat a negative result as a track that no longer exists.
    int resolve (int index, juce::int64 trackId) const { return trackId != 0 ? state().findTrackIndex (trackId) : index; }
    // Gives null for an index outside the track list. The pointer leads into the store's state, so
    // handlers take what they need from it before or while they build the action and do not use it
    // after the dispatch.
    const S::TrackState* track (int index) const
    {
        const auto& tracks = state().tracks;
        return index >= 0 && index < (int)tracks.size() ? &tracks[(size_t)index] : nullptr;
    }

    void operator() (const TrackSelectedIntent& i) const
    {
        if (i.trackIndex < 0)
            return;
        hooks().setMasterChannelSelected (false);
        hooks().selectTrack (i.trackIndex);
    }
    void operator() (const TrackSelectionChangedIntent& i) const
    {
        // The master loses its selection even when the primary index is out of range and no track
        // selection is dispatched.
        hooks().setMasterChannelSelected (false);
        if (i.primaryTrackIndex >= 0 && i.primaryTrackIndex < maxTracks)
            store().dispatch (S::SelectTracksAction{i.primaryTrackIndex, i.selectedTrackIndices,
                                                    undoInfo ("Select tracks", false, false)});
    }
    // Nothing is dispatched here, so the handler publishes the state itself, as the last step
    // after the flag, the clip selection and the rack have been brought up to date.
    void operator() (const MasterSelectedIntent&) const
    {
        hooks().setMasterChannelSelected (true);
        hooks().clearClipSelection();
        hooks().refreshRack();
        hooks().publishState (state());
    }
    void operator() (const AddTrackDialogIntent&) const { hooks().openAddTrackDialog(); }
    // The dialog takes precedence when the shell offers one. Otherwise a bus is added directly, as
    // long as there is room for it, and a full project gets a message instead.
    void operator() (const AddBusRequestedIntent&) const
    {
        if (hooks().openAddTrackDialog)
        {
            hooks().openAddTrackDialog();
            return;
        }
        // Strictly less, because the new track needs a place: with maxTracks - 1 tracks one more
        // fits, with maxTracks none does.
        if ((int)state().tracks.size() < maxTracks)
        {
            store().dispatch (S::AddTrackAction{(int)S::TrackState::Type::Bus, -1, store().nextEntityId(), {}, {}, -1,
                                                undoInfo ("Add track", true, false)});
            return;
        }
        const juce::String title ("Track limit reached");
        const auto text = "A project can contain at most " + juce::String (maxTracks) + " tracks.";
        // Falls back to the themed dialog, so the user learns of the limit even if the shell has
        // no message hook.
        if (hooks().showMessage)
            hooks().showMessage (title, text);
        else
            ThemedDialog::showMessage (title, text);
    }
    void operator() (const DeleteTrackIntent& i) const { hooks().deleteTrack (i.trackIndex); }
    void operator() (const DeleteSelectedTracksIntent&) const { hooks().deleteSelectedTracks(); }
    void operator() (const SetTrackNameIntent& i) const
    {
        // The id is resolved when the handler runs, so a rename typed while tracks were moved
        // lands on the right one. An empty name is ignored and the old one stays.
        const int index = resolve (i.trackIndex, i.trackId);
        if (index >= 0 && i.name.isNotEmpty())
            store().dispatch (S::SetTrackNameAction{index, i.name, undoInfo ("Rename track", true, false)});
    }
    void operator() (const SetAudioInputGainIntent& i) const
    {
        if (i.trackIndex >= 0)
            store().dispatch (
                S::SetTrackInputGainAction{i.trackIndex, i.gainDb, undoInfo ("Set track input gain", true, true)});
    }
    void operator() (const SetTrackDelayOffsetIntent& i) const
    {
        const int index = resolve (i.trackIndex, i.trackId);
        if (index < 0)
            return;
        store().dispatch (
            S::SetTrackDelayOffsetAction{index, i.delaySamples, undoInfo ("Set track delay offset", true, true)});
        // The floor of 1.0 keeps the division below from dividing by zero, with or without an
        // engine. At 48000 Hz, 480 samples on index 0 read "Track 1 latency: 10.0 ms (480
        // samples)".
        const double rate = std::max (hooks().engine != nullptr ? hooks().engine->getEngineSampleRate() : 1.0, 1.0);
        p.status ("Track " + juce::String (index + 1) + " latency: " + juce::String (i.delaySamples / rate * 1000.0, 1)
                  + " ms (" + juce::String (i.delaySamples) + " samples)");
    }
    // Passes the value on as it came, without the clamping or scaling the volume and pan handlers
    // do, so the sender must supply it in the form the hook expects.
    void operator() (const RecordParameterAutomationIntent& i) const { p.automation (i.trackIndex, i.parameterId, i.value); }
    void operator() (const MasterMuteVisualChangedIntent& i) const
    {
        if (hooks().setMasterMuteLook)
            hooks().setMasterMuteLook (i.muted);
    }
    void operator() (const RequestMasterLayoutChangeIntent& i) const
    {
        if (hooks().setMasterLayout)
            hooks().setMasterLayout (i.layout);
    }
    void operator() (const OpenAudioSettingsIntent&) const
    {
        if (hooks().openAudioSettings)
            hooks().openAudioSettings();
    }
    void operator() (const SetStripMeterModeIntent& i) const
    {
        if (hooks().setStripMeterMode)
            hooks().setStripMeterMode (i.mode);
    }
    void operator() (const AddInsertIntent& i) const
    {
        // -1 asks for the master's menu; lower indices do nothing.
        if (i.trackIndex == -1)
            hooks().showAddMasterEffectMenu();
        else if (i.trackIndex >= 0)
        {
            // The effect menu hook receives no track index, so the track has to be selected before
            // the menu opens.
            hooks().selectTrack (i.trackIndex);
            hooks().showAddEffectMenu();
        }
    }
    void operator() (const OpenInsertInRackIntent& i) const
    {
        // The tab is shown first and for any intent, so a negative slot still opens the rack but
        // focuses nothing.
        hooks().showRackTab (-1);
        if (i.slotIndex < 0)
            return;
        // focusInsertSlot() gets just the slot number, so the owner of the slot, master or track,
        // must be selected before it. A track index below -1 has no owner and ends here.
        if (i.trackIndex == -1)
            hooks().selectMasterInRack();
        else if (i.trackIndex >= 0)
            hooks().selectTrack (i.trackIndex);
        else
            return;
        hooks().focusInsertSlot (i.slotIndex);
    }
    void operator() (const ShowAudioInputMenuIntent& i) const { hooks().showAudioInputMenu (i.trackIndex, i.screenArea); }
    void operator() (const ShowMidiInputMenuIntent& i) const { hooks().showMidiInputMenu (i.trackIndex, i.screenArea); }
    void operator() (const ShowTrackColorPickerIntent& i) const
    {
        hooks().showTrackColorPicker (i.trackIndex, i.screenArea);
    }
    void operator() (const ShowTrackIconPickerIntent& i) const { hooks().showTrackIconPicker (i.trackIndex, i.screenArea); }
    void operator() (const ShowMultiTrackColorPickerIntent& i) const
    {
        hooks().showMultiTrackColorPicker (i.trackIndices, i.screenArea);
    }
    void operator() (const ShowMultiTrackIconPickerIntent& i) const
    {
        hooks().showMultiTrackIconPicker (i.trackIndices, i.screenArea);
    }
    void operator() (const SetTrackMinimizedIntent& i) const
    {
        if (i.trackIndex >= 0)
            store().dispatch (
                S::SetTrackMixerCollapsedAction{i.trackIndex, i.minimized, undoInfo ("Collapse mixer track", false, false)});
    }
    void operator() (const SetMasterMinimizedIntent& i) const
    {
        store().dispatch (S::SetMasterMixerCollapsedAction{i.minimized, undoInfo ("Collapse mixer master", false, false)});
    }
    void operator() (const SetSelectedMinimizedIntent& i) const
    {
        // Each track gets its own action, and the transaction holds them together as one group
        // until it goes out of scope.
        S::StateStore::ScopedTransaction group (store(), "Collapse mixer channels");
        for (int index : i.trackIndices)
            store().dispatch (
                S::SetTrackMixerCollapsedAction{index, i.minimized, undoInfo ("Collapse mixer track", false, false)});
    }
    void operator() (const SetAllMinimizedIntent& i) const
    {
        // One action covers all channels, so no transaction is needed as it is for a selection.
        store().dispatch (
            S::SetAllMixerChannelsCollapsedAction{i.minimized, undoInfo ("Collapse all mixer channels", false, false)});
    }
    void operator() (const LoadTrackPresetIntent& i) const { hooks().loadTrackPreset (i.trackIndex, i.presetFile); }

    // Routing.
    void operator() (const RoutingNodeSelectedIntent& i) const
    {
        if (hooks().selectRoutingTrack)
            hooks().selectRoutingTrack (i.trackIndex);
    }
    void operator() (const RoutingMasterNodeSelectedIntent&) const
    {
        if (hooks().selectRoutingMaster)
            hooks().selectRoutingMaster();
    }
    void operator() (const RoutingAudioInputNodeSelectedIntent&) const
    {
        if (hooks().showInputsTab)
            hooks().showInputsTab();
    }
    // The route edits go straight to the presenter's own methods, unlike the menu and selection
    // intents around them, which end in shell hooks.
    void operator() (const RoutingConnectAudioRouteIntent& i) const { p.onConnectAudioRoute (i); }
    void operator() (const RoutingDisconnectAudioRouteIntent& i) const { p.onDisconnectAudioRoute (i); }
    void operator() (const RoutingConnectMidiRouteIntent& i) const { p.onConnectMidiRoute (i); }
    void operator() (const RoutingDisconnectMidiRouteIntent& i) const { p.onDisconnectMidiRoute (i); }
    void operator() (const RoutingDisconnectBeatsMidiOutIntent& i) const { p.onDisconnectBeatsMidiOut (i); }
    void operator() (const RoutingSetSidechainSourceIntent& i) const { p.onSetSidechainSource (i); }
    void operator() (const RoutingDisconnectAuxRouteIntent& i) const { p.onDisconnectAuxRoute (i); }
    void operator() (const RoutingConnectAuxRouteIntent& i) const { p.onConnectAuxRoute (i); }
    void operator() (const RoutingDisconnectOutputsIntent& i) const { p.onDisconnectOutputs (i); }
    void operator() (const RoutingShowSidechainSourceMenuIntent& i) const
    {
        // The intent names the track by id alone, so its index is looked up now and a track that
        // has been removed opens no menu.
        const int index = state().findTrackIndex (i.trackId);
        if (index < 0)
            return;
        // The sign of the slot chooses the menu: 0 and up is a slot whose sidechain source is
        // wanted, a negative number asks for the track's modulator source.
        if (i.slotIndex >= 0 && hooks().showSidechainSourceMenu)
            hooks().showSidechainSourceMenu (index, i.slotIndex, i.screenArea);
        else if (i.slotIndex < 0 && hooks().showModulatorSourceMenu)
            hooks().showModulatorSourceMenu (index, i.screenArea);
    }
    void operator() (const RoutingShowInstrumentOutputsMenuIntent& i) const
    {
        const int index = state().findTrackIndex (i.trackId);
        if (index >= 0 && hooks().showInstrumentOutputsMenu)
            hooks().showInstrumentOutputsMenu (index, i.screenArea);
    }
    void operator() (const RoutingStatusMessageIntent& i) const { p.status (i.message); }

    // Track and master values.
    void operator() (const SetTrackVolumeIntent& i) const
    {
        if (i.trackIndex < 0)
            return;
        // The clamped gain is used for both the store and the automation, so the two agree: an
        // incoming 3.0 is stored as 2.0 and recorded as 1.0.
        const float gain = juce::jlimit (0.0f, 2.0f, i.gain);
        store().dispatch (S::SetTrackVolumeAction{i.trackIndex, gain, undoInfo ("Set track volume", true, true)});
        // Maps the range 0 to 2 onto 0 to 1, so unity gain is recorded as 0.5.
        p.automation (i.trackIndex, "volume", gain * 0.5f);
    }
    void operator() (const SetTrackPanIntent& i) const
    {
        if (i.trackIndex < 0)
            return;
        const float pan = juce::jlimit (-1.0f, 1.0f, i.pan);
        store().dispatch (S::SetTrackPanAction{i.trackIndex, pan, undoInfo ("Set track pan", true, true)});
        // Maps -1 to 1 onto 0 to 1: hard left is 0, centre 0.5 and hard right 1.
        p.automation (i.trackIndex, "pan", (pan + 1.0f) * 0.5f);
    }
    void operator() (const SetTrackSurroundAzimuthIntent& i) const
    {
        const auto* t = track (i.trackIndex);
        if (t == nullptr)
            return;
        const float az = juce::jlimit (-180.0f, 180.0f, i.azimuthDeg);
        // The action sets all four surround values at once, so elevation, width and LFE send are
        // read from the current state and sent along unchanged. Leaving them out would overwrite
        // them when just the azimuth moves.
        store().dispatch (S::SetTrackSurroundPanAction{i.trackIndex, az, t->surroundElevationDeg, t->surroundWidthDeg,
                                                       t->surroundLfeSend, undoInfo ("Set surround position", true, true)});
        // Shifts and scales -180 to 180 degrees onto 0 to 1: -90 becomes 0.25 and the front, 0,
        // becomes 0.5.
        p.automation (i.trackIndex, "surround:az", (az + 180.0f) / 360.0f);
    }
    void operator() (const SetMasterVolumeIntent& i) const
    {
        // The master's ceiling is 1.5, not the 2.0 of a track, and the automation value is divided
        // by the same 1.5: a gain of 1.2 is recorded as 0.8. The limit and the divisor must change
        // together.
        const float gain = juce::jlimit (0.0f, 1.5f, i.gain);
        store().dispatch (S::SetMasterVolumeAction{gain, undoInfo ("Set master volume", true, true)});
        p.automation (-1, "master:volume", gain / 1.5f);
    }
    // Uses the same action and limits as the master volume but passes nothing to automation, so a
    // gain change that comes from muting is not written as a volume move.
    void operator() (const SetMasterMuteVolumeIntent& i) const
    {
        store().dispatch (
            S::SetMasterVolumeAction{juce::jlimit (0.0f, 1.5f, i.gain), undoInfo ("Set master volume", true, true)});
    }
    void operator() (const SetMasterPanIntent& i) const
    {
        const float pan = juce::jlimit (-1.0f, 1.0f, i.pan);
        store().dispatch (S::SetMasterPanAction{pan, undoInfo ("Set master pan", true, true)});
        p.automation (-1, "master:pan", (pan + 1.0f) * 0.5f);
    }

    // Mute, solo, arm and monitor: the clicked track's flag decides, the
    // selection follows when the click is inside it; always one group.
    template <typename MakeAction>
    void toggle (int trackIndex, juce::int64 trackId, bool S::TrackState::*flag, const char* groupLabel,
                 MakeAction makeAction) const
    {
        const int index = resolve (trackIndex, trackId);
        const auto* t = track (index);
        if (t == nullptr)
            return;
        // Worked out once, before the loop, so a mixed selection ends up uniform: with track 2
        // muted and track 3 not, a click on 3 mutes both.
        const bool value = !(t->*flag);
        // A copy rather than a reference, because the dispatches in the loop change the state the
        // list comes from.
        const auto selected = state().editorView.selectedTrackIndices;
        // With tracks 1 and 3 selected, a click on 3 changes both, while a click on 5 changes 5
        // alone and leaves the selection as it is.
        const auto targets = contains (selected, index) && selected.size() >= 2 ? selected : std::vector<int>{index};
        S::StateStore::ScopedTransaction group (store(), groupLabel);
        for (int target : targets)
            store().dispatch (makeAction (target, value));
    }
    void operator() (const ToggleTrackMuteIntent& i) const
    {
        // The member pointer decides which flag is read and the lambda which one is written, so
        // both must name the same flag. The same holds for the three toggles below.
        toggle (i.trackIndex, i.trackId, &S::TrackState::mute, "Mute tracks", [] (int t, bool v) {
            return S::SetTrackMuteAction{t, v, undoInfo ("Toggle mute", true, false)};
        });
    }
    void operator() (const ToggleTrackSoloIntent& i) const
    {
        toggle (i.trackIndex, i.trackId, &S::TrackState::solo, "Solo tracks", [] (int t, bool v) {
            return S::SetTrackSoloAction{t, v, undoInfo ("Toggle solo", true, false)};
        });
    }
    void operator() (const ToggleTrackArmedIntent& i) const
    {
        toggle (i.trackIndex, i.trackId, &S::TrackState::armed, "Arm tracks", [] (int t, bool v) {
            return S::SetTrackArmedAction{t, v, undoInfo ("Arm track", true, false)};
        });
    }
    void operator() (const ToggleTrackMonitorIntent& i) const
    {
        toggle (i.trackIndex, i.trackId, &S::TrackState::monitor, "Monitor tracks", [] (int t, bool v) {
            return S::SetTrackMonitorAction{t, v, undoInfo ("Toggle monitor", true, false)};
        });
    }
    void operator() (const ToggleOutputBusTargetIntent& i) const
    {
        const int index = state().findTrackIndex (i.trackId);
        if (index < 0)
            return;
        // Copied, so that the default target can be added below without touching the store's
        // state.
        auto targets = state().tracks[(size_t)index].effectOutputBusTargets;
        // An empty list stands for the single target 0, and adding it lets the test below treat
        // that default like any explicit target.
        if (targets.empty())
            targets.push_back (0);
        // A target that is absent is added; one that is present is removed only if another
        // remains. Asking for target 0 on an empty list therefore changes nothing, since it is the
        // last one.
        const bool present = std::find (targets.begin(), targets.end(), i.targetId) != targets.end();
        if (!present)
            store().dispatch (S::AddEffectOutputBusTargetAction{index, i.targetId,
                                                                undoInfo ("Add effect output bus target", true, false)});
        else if (targets.size() >= 2)
            store().dispatch (S::RemoveEffectOutputBusTargetAction{
                index, i.targetId, undoInfo ("Remove effect output bus target", true, false)});
    }
    void operator() (const SetTrackSendLevelIntent& i) const
    {
        // Target -1 has no send level to set, and a track index out of range is dropped before
        // automation could be written for it.
        if (i.targetId == -1 || track (i.trackIndex) == nullptr)
            return;
        const float level = juce::jlimit (0.0f, 1.0f, i.level);
        store().dispatch (S::SetEffectOutputBusTargetLevelAction{
            i.trackIndex, i.targetId, level, undoInfo ("Set effect output bus target level", true, true)});
        // The target id is part of the parameter name, so target 4 is recorded as "send:4". The
        // level already runs from 0 to 1 and needs no scaling.
        p.automation (i.trackIndex, "send:" + juce::String (i.targetId), level);
    }
    void operator() (const ToggleInsertPowerIntent& i) const
    {
        if (i.slotIndex < 0)
            return;
        // Either sign is enough to mean the master: the kind of insert or a track index of -1. The
        // branch returns even when the slot does not exist, so a master intent cannot reach the
        // track code below.
        if (i.kind == InsertKind::MasterEffect || i.trackIndex == -1)
        {
            const auto& slots = state().project.masterEffects;
            if (i.slotIndex < (int)slots.size())
                store().dispatch (S::SetMasterEffectMuteAction{i.slotIndex, !slots[(size_t)i.slotIndex].mute,
                                                               undoInfo ("Toggle master effect mute", true, false)});
            return;
        }
        const auto* t = track (i.trackIndex);
        if (t == nullptr)
            return;
        // The kind chooses the list in which the slot number counts, since audio and MIDI effects
        // are numbered separately. Audio effects flip their mute flag, MIDI effects their bypass
        // flag, and a slot past the end of its list is ignored.
        if (i.kind == InsertKind::AudioEffect && i.slotIndex < (int)t->effects.size())
            store().dispatch (S::SetEffectMuteAction{i.trackIndex, i.slotIndex, !t->effects[(size_t)i.slotIndex].mute,
                                                     undoInfo ("Toggle effect mute", true, false)});
        else if (i.kind == InsertKind::MidiEffect && i.slotIndex < (int)t->midiEffects.size())
            store().dispatch (S::SetMidiEffectBypassAction{i.trackIndex, i.slotIndex,
                                                           !t->midiEffects[(size_t)i.slotIndex].bypass,
                                                           undoInfo ("Toggle MIDI effect bypass", true, false)});
    }
    void operator() (const SetInsertMixIntent& i) const
    {
        const auto* t = track (i.trackIndex);
        if (t == nullptr || i.slotIndex < 0 || i.slotIndex >= (int)t->effects.size())
            return;
        const auto& slot = t->effects[(size_t)i.slotIndex];
        const float mix = juce::jlimit (0.0f, 1.0f, i.mix);
        // Differences up to 0.0001 dispatch nothing, so a control that reports its value again
        // makes no action: going from 0.5 to 0.50005 is dropped, 0.501 goes through.
        if (std::abs (slot.mixLevel - mix) <= 0.0001f)
            return;
        // The action replaces the slot's properties as a set, so name, colour and pan are passed
        // back as they are and only the mix differs.
        store().dispatch (S::SetEffectPropertiesAction{i.trackIndex, i.slotIndex, slot.name, slot.color, mix, slot.pan,
                                                       undoInfo ("Set effect properties", true, true)});
    }
    void operator() (const SetMasterInsertMixIntent& i) const
    {
        const auto& slots = state().project.masterEffects;
        // The slot is checked against the master's own effect list; no track is involved, and the
        // tolerance and the unchanged properties work as for a track insert.
        if (i.slotIndex < 0 || i.slotIndex >= (int)slots.size())
            return;
        const auto& slot = slots[(size_t)i.slotIndex];
        const float mix = juce::jlimit (0.0f, 1.0f, i.mix);
        if (std::abs (slot.mixLevel - mix) <= 0.0001f)
            return;
        store().dispatch (S::SetMasterEffectPropertiesAction{i.slotIndex, slot.name, slot.color, mix, slot.pan,
                                                             undoInfo ("Set master effect properties", true, true)});
    }
    void operator() (const SetMasterOutputChannelIntent& i) const
    {
        // Written straight to the engine, not dispatched, so it carries no undo information.
        // Negative channels become 0, and without an engine the choice is dropped.
        if (hooks().engine != nullptr)
            hooks().engine->masterOutputChannel.exchange (std::max (i.channel, 0));
    }
};

// std::visit needs a matching overload for each type the intent can hold, so a new intent type
// calls for a new handler above before this compiles.
void MixerPresenter::handleIntent (const MixerIntent& intent) { std::visit (Handlers{*this}, intent); }
} // namespace Virodad
