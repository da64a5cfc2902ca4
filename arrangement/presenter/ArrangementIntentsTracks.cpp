// Batches, track headers, mixing and the track lifecycle.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>

namespace Virodad
{
using namespace Arrangement;
using namespace VirodadStore;

// Opens a store transaction and counts it. While the count is above zero, queueAutoCrossfade only
// collects tracks, so each begin needs its own EndBatchIntent for them to be applied.
void ArrangementIntentVisitor::operator() (const BeginBatchIntent& i) const
{
    p.deps.store.beginTransaction (i.label);
    ++p.transactionDepth;
}

void ArrangementIntentVisitor::operator() (const EndBatchIntent&) const
{
    // An end without a begin closes nothing, not even a transaction someone
    // else holds open: the store's begins and ends stay paired.
    if (p.transactionDepth <= 0)
        return;
    --p.transactionDepth;
    // Crossfades are applied only as the outermost batch closes, and before endTransaction so that
    // their edits belong to the same transaction. With two batches open, the first end lowers the
    // depth to 1 and skips this, and the second reaches 0 and runs it.
    if (p.transactionDepth == 0)
        p.applyAutoCrossfades();
    p.deps.store.endTransaction();
}

//==============================================================================
void ArrangementIntentVisitor::operator() (const SelectTracksIntent& i) const
{
    // The master loses its selection even when the primary index is out of range and no track is
    // selected in its place.
    p.deps.setMasterSelected (false);
    if (inTrackRange (i.primaryTrackIndex))
        send (SelectTracksAction{i.primaryTrackIndex, i.trackIndices, {}}, "Select tracks", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const ShowTrackInRackIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    p.deps.selectTrack (t);
    p.deps.showRackTab();
}

void ArrangementIntentVisitor::operator() (const SelectTrackIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    p.deps.selectTrack (t);
    // Only a track of kind 0 brings up the rack tab. Other kinds, and an index the engine has no
    // track for, are just selected, whereas ShowTrackInRackIntent opens the tab for any track in
    // range.
    if (auto* track = p.engineTrack (t); track != nullptr && track->kind == 0)
            p.deps.showRackTab();
}

// No action is sent here: the selection goes through hooks, and the current store state is then
// handed to publishControlState directly. These hooks are called without a test, so they have to
// be set.
void ArrangementIntentVisitor::operator() (const SelectMasterIntent&) const
{
    p.deps.setMasterSelected (true);
    p.deps.selectMasterInMixer();
    p.deps.refreshRackTab();
    p.deps.publishControlState (p.deps.store.getState());
}

void ArrangementIntentVisitor::operator() (const ShowMasterRackIntent&) const
{
    p.deps.setMasterSelected (true);
    p.deps.selectMasterInMixer();
    // The one difference from SelectMasterIntent is that the master's rack is shown here instead
    // of the rack tab being refreshed.
    p.deps.showMasterRack();
    p.deps.publishControlState (p.deps.store.getState());
}

void ArrangementIntentVisitor::operator() (const ToggleTrackSoloIntent& i) const
{
    // The intent carries the wanted value and the stored one is not flipped, so handling it twice
    // asks for the same state. Mute and monitor work alike, and a track that does not resolve into
    // range drops the intent silently.
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackSoloAction{t, i.solo, {}}, "Toggle solo", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const ToggleTrackMuteIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackMuteAction{t, i.mute, {}}, "Toggle mute", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const ToggleTrackMonitorIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackMonitorAction{t, i.monitor, {}}, "Toggle monitor", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const SetTrackVolumeIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    // The action gets the volume as it came, while the automation value is clamped and scaled to 0
    // to 1. A volume of 1.0 is recorded as 0.5, and 3.0 as 1.0. Faders send many of these, which
    // UndoKind::merging is chosen for.
    send (SetTrackVolumeAction{t, i.volume, {}}, "Set track volume", UndoKind::merging);
    if (p.deps.recordParameterAutomation)
        p.deps.recordParameterAutomation (t, "volume", juce::jlimit (0.0f, 2.0f, i.volume) * 0.5f);
}

void ArrangementIntentVisitor::operator() (const SetTrackPanIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    send (SetTrackPanAction{t, i.pan, {}}, "Set track pan", UndoKind::merging);
    // Pan runs from -1 to 1 and is recorded from 0 to 1: hard left gives 0, centre 0.5 and hard
    // right 1.
    if (p.deps.recordParameterAutomation)
        p.deps.recordParameterAutomation (t, "pan", (juce::jlimit (-1.0f, 1.0f, i.pan) + 1.0f) * 0.5f);
}

void ArrangementIntentVisitor::operator() (const SetTrackArmedIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    auto* track = p.engineTrack (t);
    // An index without an engine track and a track of kind 3 cannot be armed or disarmed through
    // this intent.
    if (track == nullptr || track->kind == 3)
        return;
    send (SetTrackArmedAction{t, i.armed, {}}, "Arm track", UndoKind::undoable);
    // The offer comes after the arm action, so it never holds arming back. A caller can suppress
    // the dialog with skipUnfreezeOffer.
    if (! i.skipUnfreezeOffer)
        p.maybeOfferUnfreezeOnArm (t, i.armed);
}

void ArrangementIntentVisitor::operator() (const SetMasterVolumeIntent& i) const
{
    send (SetMasterVolumeAction{i.volume, {}}, "Set master volume", UndoKind::merging);
    // Track index -1 stands for the master, as it does in findAutomationPointValue. The range here
    // ends at 1.5 and not at the 2.0 used for tracks, so 0.75 is recorded as 0.5 and 1.5 as 1.0.
    if (p.deps.recordParameterAutomation)
        p.deps.recordParameterAutomation (-1, "master:volume", juce::jlimit (0.0f, 1.5f, i.volume) / 1.5f);
}

void ArrangementIntentVisitor::operator() (const SetMasterPanIntent& i) const
{
    send (SetMasterPanAction{i.pan, {}}, "Set master pan", UndoKind::merging);
    if (p.deps.recordParameterAutomation)
        p.deps.recordParameterAutomation (-1, "master:pan", (juce::jlimit (-1.0f, 1.0f, i.pan) + 1.0f) * 0.5f);
}

void ArrangementIntentVisitor::operator() (const ToggleMasterMuteIntent&) const
{
    p.deps.toggleMasterMute();
    // The mute state is read back after the toggle, so the button shows the result. Reading it
    // before would leave the button one step behind.
    p.deps.setMasterMuteButton (p.deps.isMasterMuted());
}

void ArrangementIntentVisitor::operator() (const ShowMidiInputMenuIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.showMidiInputMenu (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const ShowAudioInputMenuIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.showAudioInputMenu (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const ShowTrackColourPickerIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.showTrackColourPicker (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const ShowMultiTrackColourPickerIntent& i) const
{
    // The list goes to the hook exactly as it came, with no id lookup or range check, unlike the
    // single-track picker above.
    p.deps.showMultiTrackColourPicker (i.trackIndices, i.bounds);
}

void ArrangementIntentVisitor::operator() (const ShowMasterColourPickerIntent& i) const
{
    p.deps.showMasterColourPicker (i.bounds);
}

void ArrangementIntentVisitor::operator() (const SetTrackIconIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackIconAction{t, i.iconFileName, {}}, "Set track icon", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const SetTrackNameIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackNameAction{t, i.name, {}}, "Rename track", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const SetTrackHeightIntent& i) const
{
    // Index -1 is a request of its own and has to be caught before resolveTrack and the range
    // check. Its two automation fields are not taken from the intent: -2 is sent for both.
    if (i.trackIndex == -1)
    {
        send (SetTrackHeightAction{-1, i.height, -2, -2, {}}, "Set track height", UndoKind::silent);
        return;
    }
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackHeightAction{t, i.height, i.automationSpace, i.automationLanesInHeight, {}}, "Set track height",
              UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SetTrackCollapsedIntent& i) const
{
    // Collapsing, height and the type filter are sent as UndoKind::silent, whereas a name or an
    // icon is sent as undoable.
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        send (SetTrackCollapsedAction{t, i.collapsed, {}}, "Collapse track", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const ToggleAllTracksCollapsedIntent&) const
{
    // A mixed set counts as not all collapsed, so the first toggle collapses every track and the
    // next one expands them all.
    const bool allCollapsed = p.deps.store.getState().allTracksCollapsed();
    send (SetAllTracksCollapsedAction{! allCollapsed, {}}, "Collapse all tracks", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SetMasterCollapsedIntent& i) const
{
    send (SetMasterCollapsedAction{i.collapsed, {}}, "Collapse master", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SetTrackTypeFilterIntent& i) const
{
    send (SetTrackTypeFilterAction{i.filterMask, {}}, "Set track type filter", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const ShowInstrumentChooserIntent& i) const
{
    const int t = p.resolveTrack (i.trackIndex, i.trackId);
    if (! inTrackRange (t))
        return;
    // The chooser opens only for a track of kind 0 that the engine holds. Otherwise nothing
    // happens.
    if (auto* track = p.engineTrack (t); track != nullptr && track->kind == 0)
        p.deps.showInstrumentChooser (i.bounds, t);
}

void ArrangementIntentVisitor::operator() (const ShowModulatorSourceMenuIntent& i) const
{
    // This hook may be left unset, so it is tested along with the range. The surround pan, lane
    // and meter mode hooks are treated the same way.
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t) && p.deps.showModulatorSourceMenu)
        p.deps.showModulatorSourceMenu (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const ShowTrackPresetSavePopupIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.showTrackPresetSavePopup (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const LoadTrackPresetIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.loadTrackPreset (t, i.presetFile);
}

void ArrangementIntentVisitor::operator() (const DropTrackPresetIntent& i) const
{
    // Dropping a preset on a track takes the same path as loading one from a menu, so a change to
    // either handler normally belongs in both.
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t))
        p.deps.loadTrackPreset (t, i.presetFile);
}

void ArrangementIntentVisitor::operator() (const AddTrackFromPresetIntent& i) const
{
    p.deps.addTrackFromPreset (i.presetFile);
}

void ArrangementIntentVisitor::operator() (const ShowAddTrackDialogIntent&) const
{
    p.deps.showAddTrackDialog();
}

void ArrangementIntentVisitor::operator() (const ShowInstrumentSelectionPopupIntent&) const
{
    p.deps.showInstrumentSelectionPopup();
}

void ArrangementIntentVisitor::operator() (const ShowSurroundPanPopupIntent& i) const
{
    if (const int t = p.resolveTrack (i.trackIndex, i.trackId); inTrackRange (t) && p.deps.showSurroundPanPopup)
        p.deps.showSurroundPanPopup (t, i.bounds);
}

void ArrangementIntentVisitor::operator() (const SetLaneVisibleIntent& i) const
{
    // The lane, lane size and meter mode choices go straight to hooks. No store action is sent for
    // them here.
    if (p.deps.setLaneVisible)
        p.deps.setLaneVisible (i.row, i.visible);
}

void ArrangementIntentVisitor::operator() (const SetAutomationLaneSizeIntent& i) const
{
    if (p.deps.setAutomationLaneSize)
        p.deps.setAutomationLaneSize (i.size);
}

void ArrangementIntentVisitor::operator() (const SetStripMeterModeIntent& i) const
{
    if (p.deps.setStripMeterMode)
        p.deps.setStripMeterMode (i.mode);
}
} // namespace Virodad
