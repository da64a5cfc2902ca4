/*
 * Sends mixer intents through a test rig and checks what comes out: the store actions with their
 * labels and undo flags, the recorded automation values, the status texts, the shell calls and the
 * resulting state. Value edits come first, then routing edits with their refusals and loop checks,
 * along with the presenter's routing snapshot and its lists of key inputs. Many tests walk a table
 * of rows. Where rows share one rig, the state left by earlier rows carries over, so action counts
 * are compared with one taken just before the send, and the order of rows can matter.
 */
#include "MixerTestSupport.h"

#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

using namespace Virodad::Mixer;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// One row: an intent, the kind and head of the single action it makes, and
// the automation value it records (negative: none).
struct Row
{
    const char* name;
    MixerIntent intent;
    // Position of the action's type in the S::Action variant, taken from kindOf, so the table
    // still holds when the variant's order changes.
    int kindIndex;
    const char* label;
    bool undo, merge;
    // A null id tells the loop to expect no automation; the value beside it is then not read.
    const char* automationId;
    float automationValue;
};

// Wraps a default-built T in the variant to read its index, so T must be default constructible and
// one of the variant's alternatives.
template <typename T> int kindOf() { return (int)S::Action (T{}).index(); }
} // namespace

TEST (MixerIntents, EachValueIntentMakesOneActionWithItsLabelFlagsAndClampedValue)
{
    // Automation is recorded on a 0 to 1 scale, after clamping. Master pan 0.5 in a range of -1 to
    // 1 becomes (0.5 + 1) / 2 = 0.75; azimuth 190 stops at 180 degrees and becomes 1. Track volume
    // 2.5 stops at 2.0, the top of its range, which is also 1. The master's mute volume makes the
    // same kind of action as its volume but records no automation.
    const Row rows[] = {
        {"volume above range", SetTrackVolumeIntent{1, 2.5f}, kindOf<S::SetTrackVolumeAction>(), "Set track volume", true, true, "volume", 1.0f},
        {"volume below range", SetTrackVolumeIntent{1, -0.3f}, kindOf<S::SetTrackVolumeAction>(), "Set track volume", true, true, "volume", 0.0f},
        {"pan", SetTrackPanIntent{0, -3.0f}, kindOf<S::SetTrackPanAction>(), "Set track pan", true, true, "pan", 0.0f},
        {"azimuth", SetTrackSurroundAzimuthIntent{2, 190.0f}, kindOf<S::SetTrackSurroundPanAction>(), "Set surround position", true, true, "surround:az", 1.0f},
        {"master volume", SetMasterVolumeIntent{2.0f}, kindOf<S::SetMasterVolumeAction>(), "Set master volume", true, true, "master:volume", 1.0f},
        {"master mute volume", SetMasterMuteVolumeIntent{0.0f}, kindOf<S::SetMasterVolumeAction>(), "Set master volume", true, true, nullptr, 0.0f},
        {"master pan", SetMasterPanIntent{0.5f}, kindOf<S::SetMasterPanAction>(), "Set master pan", true, true, "master:pan", 0.75f},
        {"rename", SetTrackNameIntent{3, "Keys", 0}, kindOf<S::SetTrackNameAction>(), "Rename track", true, false, nullptr, 0.0f},
        {"input gain", SetAudioInputGainIntent{0, 30.0f}, kindOf<S::SetTrackInputGainAction>(), "Set track input gain", true, true, nullptr, 0.0f},
        {"collapse track", SetTrackMinimizedIntent{1, true}, kindOf<S::SetTrackMixerCollapsedAction>(), "Collapse mixer track", false, false, nullptr, 0.0f},
        {"collapse master", SetMasterMinimizedIntent{true}, kindOf<S::SetMasterMixerCollapsedAction>(), "Collapse mixer master", false, false, nullptr, 0.0f},
        {"collapse all", SetAllMinimizedIntent{true}, kindOf<S::SetAllMixerChannelsCollapsedAction>(), "Collapse all mixer channels", false, false, nullptr, 0.0f},
        {"select tracks", TrackSelectionChangedIntent{2, {2, 3}}, kindOf<S::SelectTracksAction>(), "Select tracks", false, false, nullptr, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new rig for each row, so the one intent must account for the whole list of actions.
        Rig rig;
        rig.send (row.intent);
        // Asserted, not just expected, because the next line indexes the list.
        ASSERT_EQ (rig.actions.size(), 1u);
        const auto& a = rig.actions[0];
        EXPECT_EQ ((int)a.action.index(), row.kindIndex);
        EXPECT_EQ (a.label, row.label);
        EXPECT_EQ (a.recordsUndo, row.undo);
        EXPECT_EQ (a.mergeable, row.merge);
        if (row.automationId == nullptr)
            EXPECT_TRUE (rig.automation.empty());
        else
        {
            ASSERT_EQ (rig.automation.size(), 1u);
            EXPECT_EQ (rig.automation[0].id, row.automationId);
            EXPECT_FLOAT_EQ (rig.automation[0].value, row.automationValue);
        }
    }
}

TEST (MixerIntents, ClampsReachTheState)
{
    Rig rig;
    rig.send (SetTrackVolumeIntent{1, 2.5f});
    // The state holds the clamped value in the parameter's own unit, where the table above saw its
    // 0 to 1 form: track volume ends at 2.0, master volume at 1.5.
    EXPECT_FLOAT_EQ (rig.state().tracks[1].volume, 2.0f);
    rig.send (SetMasterVolumeIntent{2.0f});
    EXPECT_FLOAT_EQ (rig.state().project.masterVolume, 1.5f);
    // Gives the other three surround values something to lose: the azimuth intent carries just an
    // angle, yet the action holds the whole position, so the rest must be taken from the state.
    rig.store.dispatch (S::SetTrackSurroundPanAction{2, 10.0f, 20.0f, 45.0f, 0.5f, S::makeActionUndoInfo ("x", true, false)});
    // Clamped, not wrapped: -190 becomes -180 rather than 170, and -180 is the low end of the
    // range, 0 in automation.
    rig.send (SetTrackSurroundAzimuthIntent{2, -190.0f});
    const auto& t = rig.state().tracks[2];
    EXPECT_FLOAT_EQ (t.surroundAzimuthDeg, -180.0f);
    EXPECT_FLOAT_EQ (t.surroundElevationDeg, 20.0f);
    EXPECT_FLOAT_EQ (t.surroundWidthDeg, 45.0f);
    EXPECT_FLOAT_EQ (t.surroundLfeSend, 0.5f);
    EXPECT_FLOAT_EQ (rig.automation.back().value, 0.0f);
}

TEST (MixerIntents, IntentsNamingNothingDoNothing)
{
    // Indices outside the tracks, an empty name, slots that do not exist, an empty status text and
    // an unknown track id. Index 128 is past the end even of a full project, which holds 128
    // tracks, numbered 0 to 127.
    const MixerIntent nothing[] = {
        SetTrackVolumeIntent{-1, 1.0f},      SetTrackNameIntent{1, "", 0},           SetTrackNameIntent{0, "X", 999},
        ToggleTrackMuteIntent{9, 0},          ToggleTrackSoloIntent{-1, 0},           SetTrackSendLevelIntent{0, -1, 0.5f},
        SetTrackSendLevelIntent{7, 0, 0.5f},  ToggleInsertPowerIntent{0, InsertKind::AudioEffect, -1},
        ToggleInsertPowerIntent{0, InsertKind::AudioEffect, 0}, SetInsertMixIntent{0, 0, 0.5f},
        SetMasterInsertMixIntent{0, 0.5f},    TrackSelectionChangedIntent{128, {1}}, RoutingStatusMessageIntent{""},
        ToggleOutputBusTargetIntent{12345, 0},
    };
    for (const auto& intent : nothing)
    {
        Rig rig;
        rig.send (intent);
        EXPECT_TRUE (rig.actions.empty()) << "alternative " << intent.index();
        EXPECT_TRUE (rig.statusTexts.isEmpty());
    }
}

TEST (MixerIntents, MuteOnThreeSelectedTracksIsOneGroupFollowingTheClickedTrack)
{
    Rig rig (5);
    // Track 3 starts out muted to tell following the clicked track from toggling one by one:
    // separate toggles would unmute it.
    rig.store.dispatch (S::SetTrackMuteAction{3, true, S::makeActionUndoInfo ("x", false, false)});
    rig.store.dispatch (S::SelectTracksAction{1, {1, 2, 3}, S::makeActionUndoInfo ("Select tracks", false, false)});
    const auto before = rig.store.getUndoCount();
    // Starts the record afresh, so that it holds just what the click makes and not the setup.
    rig.actions.clear();
    rig.send (ToggleTrackMuteIntent{2, 0});
    EXPECT_EQ (rig.actions.size(), 2u); // track 3 was muted already: no change, dropped
    for (int i : {1, 2, 3})
        EXPECT_TRUE (rig.state().tracks[(size_t)i].mute) << i;
    // Two actions but one undo step: the group is undone as a whole, and its label comes first in
    // the undo list.
    EXPECT_EQ (rig.store.getUndoCount(), before + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Mute tracks");

    // A click outside the selection changes that track alone, still as a group.
    rig.send (ToggleTrackSoloIntent{4, 0});
    EXPECT_TRUE (rig.state().tracks[4].solo);
    EXPECT_FALSE (rig.state().tracks[1].solo);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Solo tracks");
}

TEST (MixerIntents, OutputTargetsKeepAtLeastOne)
{
    Rig rig;
    const auto id = rig.state().tracks[0].trackId;
    rig.send (ToggleOutputBusTargetIntent{id, 0}); // the master alone
    EXPECT_TRUE (rig.actions.empty());
    const auto bus = rig.state().tracks[1].trackId;
    // From here the targets go from {0} to {0, bus} and then to {bus}: the master may be removed
    // once another target is there. The last toggle is refused, which leaves the action count at
    // two.
    rig.send (ToggleOutputBusTargetIntent{id, bus});
    ASSERT_EQ (rig.actions.size(), 1u);
    EXPECT_EQ (rig.actions[0].label, "Add effect output bus target");
    rig.send (ToggleOutputBusTargetIntent{id, 0});
    EXPECT_EQ (rig.actions.back().label, "Remove effect output bus target");
    rig.send (ToggleOutputBusTargetIntent{id, bus}); // now the only one
    EXPECT_EQ (rig.actions.size(), 2u);
}

TEST (MixerIntents, DelayOffsetShowsItsLatencyInTheStatusLine)
{
    Rig rig;
    rig.engine.prepareToPlay (44100.0, 512);
    // 441 samples at 44100 Hz are 441 / 44100 = 0.01 s, hence 10.0 ms; the rate comes from
    // prepareToPlay above. The text counts tracks from 1, so index 0 reads as Track 1.
    rig.send (SetTrackDelayOffsetIntent{0, 441, 0});
    EXPECT_EQ (rig.actions.at (0).label, "Set track delay offset");
    ASSERT_EQ (rig.statusTexts.size(), 1);
    EXPECT_EQ (rig.statusTexts[0], "Track 1 latency: 10.0 ms (441 samples)");
}

TEST (MixerIntents, SmallSettingsAndShellCalls)
{
    Rig rig;
    rig.send (SetMasterOutputChannelIntent{-3});
    // The channel is kept in the engine and not in the project state, so no action is made; a
    // negative channel becomes 0.
    EXPECT_EQ (rig.engine.masterOutputChannel.load(), 0);
    rig.send (SetMasterOutputChannelIntent{4});
    EXPECT_EQ (rig.engine.masterOutputChannel.load(), 4);
    EXPECT_TRUE (rig.actions.empty());

    rig.send (MasterSelectedIntent{});
    rig.send (OpenInsertInRackIntent{-1, 2});
    rig.send (AddInsertIntent{1});
    // One string covers three intents, so the order of the shell calls is checked as well as the
    // calls themselves. Track -1 in the second intent is the master.
    EXPECT_EQ (rig.calls.joinIntoString ("|"),
               "master selected 1|clear clips|refresh rack|publish|rack tab -1|master in rack|focus slot 2|select 1|add effect");
}

TEST (MixerIntents, SelectedMinimiseIsOneGroupThatLeavesNoUndoEntry)
{
    Rig rig;
    const auto before = rig.store.getUndoCount();
    rig.send (SetSelectedMinimizedIntent{{0, 2, 3}, true});
    EXPECT_EQ (rig.actions.size(), 3u);
    EXPECT_TRUE (rig.state().tracks[2].mixerCollapsed);
    // Collapsing is not undoable, neither one by one in the table above nor as a group here, so
    // the count stays where it was.
    EXPECT_EQ (rig.store.getUndoCount(), before);
}

TEST (MixerIntents, AddingABusStopsAtTheTrackLimit)
{
    Rig rig (3);
    rig.send (AddBusRequestedIntent{});
    ASSERT_EQ (rig.state().tracks.size(), 4u);
    EXPECT_EQ (rig.state().tracks[3].type, S::TrackState::Type::Bus);

    // Full from the start, so the next bus would be the 129th track.
    Rig full (128);
    full.send (AddBusRequestedIntent{});
    EXPECT_TRUE (full.actions.empty());
    ASSERT_EQ (full.messages.size(), 1);
    EXPECT_EQ (full.messages[0], "Track limit reached: A project can contain at most 128 tracks.");

    bool opened = false;
    Rig withDialog;
    // With this hook set, the request opens the dialog and adds nothing itself; without it, as in
    // the first rig, the bus is added directly. The flag is captured by reference and so is
    // declared before the rig.
    withDialog.hooks.openAddTrackDialog = [&opened] { opened = true; };
    withDialog.send (AddBusRequestedIntent{});
    EXPECT_TRUE (opened);
    EXPECT_TRUE (withDialog.actions.empty());
}

TEST (RoutingEdits, RefusalsAndLoopsAsATable)
{
    Rig rig (4);
    // Turn track indices into ids and uids: audio and key routes name their tracks by id, while a
    // MIDI route names its target by uid.
    const auto id = [&rig] (int i) { return rig.state().tracks[(size_t)i].trackId; };
    const auto uid = [&rig] (int i) { return rig.state().tracks[(size_t)i].trackUid; };
    // 0 -> 1 by audio, 1 keys 2's compressor, 2 -> 3 by a MIDI route.
    rig.send (RoutingConnectAudioRouteIntent{id (0), id (1)});
    // Copied after the first route is made; a copy taken earlier would wipe that route out when it
    // is put back.
    auto state = rig.state();
    S::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    state.tracks[2].effects = {comp};
    rig.store.replaceState (state, false);
    // The first id is the track being keyed, followed by its effect slot; the third value is the
    // source it listens to.
    rig.send (RoutingSetSidechainSourceIntent{id (2), 0, id (1), {}});
    rig.send (RoutingConnectMidiRouteIntent{id (2), uid (3), {}, {}});
    // No status text means that none of the three routes was refused. The MIDI route then shows up
    // as one MIDI effect, the router, on its source track 2.
    ASSERT_EQ (rig.statusTexts.size(), 0) << rig.statusTexts.joinIntoString ("|");
    ASSERT_EQ (rig.state().tracks[2].midiEffects.size(), 1u);

    // With 0 -> 1 -> 2 -> 3 in place, audio from 2 to 0 closes 0 -> 1 -> 2 -> 0. The key row lets
    // 3 feed the instrument input of 0, slot -1, and the MIDI row sends notes from 3 to 0. Both
    // close 0 -> 1 -> 2 -> 3 -> 0, so these two checks follow the MIDI route from 2 to 3 as well.
    const struct
    {
        const char* name;
        MixerIntent intent;
        const char* refusal;
    } rows[] = {
        // Audio loops run through audio and keys; the MIDI route from 2 to 3 cannot close one.
        {"audio back up the chain", RoutingConnectAudioRouteIntent{id (2), id (0)}, "That route would create a feedback loop"},
        {"audio to itself", RoutingConnectAudioRouteIntent{id (1), id (1)}, "A track cannot be routed to itself"},
        {"audio twice", RoutingConnectAudioRouteIntent{id (0), id (1)}, "Already connected"},
        {"audio to a gone track", RoutingConnectAudioRouteIntent{id (0), 777}, "That node no longer exists"},
        {"a key that closes a loop", RoutingSetSidechainSourceIntent{id (0), -1, id (3), {}}, "That route would create a feedback loop"},
        {"a MIDI route that closes a loop", RoutingConnectMidiRouteIntent{id (3), uid (0), {}, {}}, "That route would create a feedback loop"},
        {"a MIDI route to itself", RoutingConnectMidiRouteIntent{id (3), uid (3), {}, {}}, "A track cannot be routed to itself"},
        {"extra outputs to a non-bus track", RoutingConnectAuxRouteIntent{id (0), 0, id (2)}, "An instrument's extra outputs can only go to Master, a bus track or an audio interface output"},
        {"extra outputs from no output", RoutingConnectAuxRouteIntent{id (0), -1, 0}, "These ports cannot be connected"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = rig.actions.size();
        rig.statusTexts.clear();
        rig.send (row.intent);
        EXPECT_EQ (rig.actions.size(), before);
        ASSERT_EQ (rig.statusTexts.size(), 1);
        EXPECT_EQ (rig.statusTexts[0], row.refusal);
    }

    // A MIDI route made twice updates the router once; removing it drops the output.
    const auto count = rig.actions.size();
    rig.send (RoutingConnectMidiRouteIntent{id (2), uid (3), {}, {}});
    EXPECT_EQ (rig.actions.size(), count);
    rig.send (RoutingDisconnectMidiRouteIntent{id (2), 0, uid (3)});
    EXPECT_EQ (rig.actions.back().label, "Update MIDI effect");
    // The dereference needs "outputs" to be still an array after the removal, even if an empty
    // one. The array is shared with the stored state, which keeps it alive once the temporary
    // value is gone.
    for (const auto& o : *rig.state().tracks[2].midiEffects[0].state.getProperty ("outputs", {}).getArray())
        EXPECT_NE (o.getProperty ("targetId", {}).toString(), uid (3));

    // Disconnecting the only output leaves "None" instead.
    rig.send (RoutingDisconnectAudioRouteIntent{id (3), 0});
    // -1 marks a track with no output. The toggle intent refuses to take the last target away; a
    // disconnect in the graph goes through and leaves this marker instead.
    EXPECT_EQ (rig.state().tracks[3].effectOutputBusTargets, std::vector<juce::int64>{-1});
}

namespace
{
// Kit plays its pattern into Keys; Old kit names its device the old way;
// Pad kit's device id happens to be Lead's uid. Ids and uids unlike the
// program's own, read the way a project file is read.
constexpr const char* drumPatternProject = R"({
  "version": 1, "nextTrackId": 9000,
  "tracks": [
    {"trackId": 5005, "index": 0, "type": 2, "name": "Kit", "trackUid": "kit-x",
     "beatsEngineState": {"midiOutTargetKind": 2, "midiOutTargetId": "keys-y", "midiOutTargetName": "Keys"},
     "effects": [{"uid": "c-1", "name": "Comp", "isInternal": true, "internalPluginId": "compressor",
                  "internalState": {}, "mixLevel": 1.0, "pan": 0.0}]},
    {"trackId": 4004, "index": 1, "type": 0, "name": "Keys", "trackUid": "keys-y"},
    {"trackId": 3003, "index": 2, "type": 2, "name": "Old kit", "trackUid": "kit-z",
     "beatsEngineState": {"midiOutDeviceId": "keys-y", "midiOutDeviceName": "Port"}},
    {"trackId": 2002, "index": 3, "type": 2, "name": "Pad kit", "trackUid": "kit-w",
     "beatsEngineState": {"midiOutTargetKind": 1, "midiOutTargetId": "lead-v"}},
    {"trackId": 1001, "index": 4, "type": 0, "name": "Lead", "trackUid": "lead-v"}
  ],
  "contents": []
})";
} // namespace

// A drum track playing its pattern into another track is a MIDI route like a
// router's: a route back to it would let notes echo between the two.
TEST (RoutingEdits, ADrumPatternPlayedIntoATrackClosesLoopsLikeAnyMidiRoute)
{
    Rig rig;
    // Goes through the project reader, so the way both styles of MIDI output fields are read is
    // part of the test.
    rig.store.replaceState (VirodadStore::appStateFromVar (juce::JSON::parse (drumPatternProject)), true);
    ASSERT_EQ (rig.state().tracks.size(), 5u);
    ASSERT_EQ (rig.state().tracks[0].trackUid, "kit-x");

    // Kit already plays into Keys, so notes from Keys to Kit, or a key from Keys into Kit's
    // compressor, would close a circle of two. Old kit's device id has the same text as the uid of
    // Keys, and Pad kit's, with kind 1, the same as Lead's; if these were matched against track
    // uids, the third and fourth rows would be refused as loops.
    const struct
    {
        const char* name;
        MixerIntent intent;
        const char* refusal; // null: made
    } rows[] = {
        {"Keys back into the kit that plays it", RoutingConnectMidiRouteIntent{4004, "kit-x", {}, {}},
         "That route would create a feedback loop"},
        {"the kit's compressor keyed from the track it plays", RoutingSetSidechainSourceIntent{5005, 0, 4004, {}},
         "That route would create a feedback loop"},
        {"a device output is no track", RoutingConnectMidiRouteIntent{4004, "kit-z", {}, {}}, nullptr},
        {"a device id equal to a uid is no track", RoutingConnectMidiRouteIntent{1001, "kit-w", {}, {}}, nullptr},
        {"a track the kit does not play", RoutingConnectMidiRouteIntent{1001, "kit-x", {}, {}}, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = rig.actions.size();
        rig.statusTexts.clear();
        rig.send (row.intent);
        if (row.refusal == nullptr)
        {
            EXPECT_TRUE (rig.statusTexts.isEmpty()) << rig.statusTexts.joinIntoString ("|");
            // More than before, not exactly one more: the row checks that the edit is made, not
            // how many actions it takes.
            EXPECT_GT (rig.actions.size(), before);
            continue;
        }
        EXPECT_EQ (rig.actions.size(), before);
        ASSERT_EQ (rig.statusTexts.size(), 1);
        EXPECT_EQ (rig.statusTexts[0], row.refusal);
    }
    // The routes made by the accepted rows are still in the rig, so Keys has an output to kit-z by
    // now; kit-x is the one that must be absent.
    for (const auto& slot : rig.state().tracks[1].midiEffects)
        for (const auto& o : *slot.state.getProperty ("outputs", {}).getArray())
            EXPECT_NE (o.getProperty ("targetId", {}).toString(), "kit-x") << "Keys never plays the kit";
}

// The pattern's MIDI-out wire is removable in the graph: removing it clears
// the stored target, old-style device keys too, in one mergeable step.
TEST (RoutingEdits, RemovingAPatternOutputClearsTheTargetTheFileStored)
{
    Rig rig;
    rig.store.replaceState (VirodadStore::appStateFromVar (juce::JSON::parse (drumPatternProject)), true);
    // Nodes are named by track index: track:0 is Kit, whose track id is 5005. The snapshot is
    // validated first, so that its edges reflect the latest edit.
    const auto edgeFrom = [&rig] (const char* node) {
        rig.presenter().validateRoutingSnapshot();
        for (const auto& e : rig.presenter().getRoutingSnapshot().edges)
            if (e.source == node && e.role == Virodad::RoutingGraph::EdgeRole::beatsMidiOut)
                return true;
        return false;
    };
    // Without these two checks the ones at the end could pass on edges that were never there.
    ASSERT_TRUE (edgeFrom ("track:0"));
    ASSERT_TRUE (edgeFrom ("track:2"));

    // The order counts: the fourth row repeats the first row's intent once the target is gone, and
    // must then make no action.
    const struct
    {
        const char* name;
        juce::int64 trackId;
        int trackIndex; // -1: nothing may change
    } rows[] = {
        {"the kit playing into Keys", 5005, 0},
        {"the old kit's device", 3003, 2},
        {"an instrument track", 4004, -1},
        {"a kit already cleared", 5005, -1},
        {"a gone track", 42, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = rig.actions.size();
        rig.send (RoutingDisconnectBeatsMidiOutIntent{row.trackId});
        if (row.trackIndex < 0)
        {
            EXPECT_EQ (rig.actions.size(), before);
            continue;
        }
        ASSERT_EQ (rig.actions.size(), before + 1);
        EXPECT_EQ (rig.actions.back().label, "Update drums engine");
        EXPECT_TRUE (rig.actions.back().recordsUndo && rig.actions.back().mergeable);
        const auto& beats = rig.state().tracks[(size_t)row.trackIndex].beatsEngineState;
        // The target fields and the older device fields must both be gone, whichever the track
        // had: Kit came with the three target fields, Old kit with the two device fields.
        for (const auto* key : {"midiOutTargetKind", "midiOutTargetId", "midiOutTargetName", "midiOutDeviceId", "midiOutDeviceName"})
            EXPECT_FALSE (beats.hasProperty (key)) << key;
    }
    EXPECT_FALSE (edgeFrom ("track:0"));
    EXPECT_FALSE (edgeFrom ("track:2"));
    EXPECT_TRUE (edgeFrom ("track:3")) << "the other kit keeps its device";
}

TEST (RoutingEdits, KeySourcesAreATrackOrALiveInput)
{
    Rig rig (2);
    auto state = rig.state();
    S::EffectSlotState comp;
    comp.isInternal = true;
    comp.internalPluginId = "compressor";
    state.tracks[1].effects = {comp};
    rig.store.replaceState (state, false);
    const auto id = [&rig] (int i) { return rig.state().tracks[(size_t)i].trackId; };

    // A live input is given by a negative id, but -5 is negative too and is refused, so the sign
    // alone does not decide. The last row runs after a source has been set, so 0 has a real source
    // to clear.
    const struct
    {
        const char* name;
        juce::int64 source;
        const char* refusal; // null: set
    } rows[] = {
        {"an interface input", -1003, nullptr},
        {"the other track", id (0), nullptr},
        {"itself", id (1), "A track cannot be routed to itself"},
        {"a negative id outside the inputs", -5, "That node no longer exists"},
        {"a gone track", 99999, "That node no longer exists"},
        {"none", 0, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        rig.statusTexts.clear();
        const auto before = rig.actions.size();
        // The name goes along unchanged in each row, whatever the source; the check below looks at
        // the stored id alone.
        rig.send (RoutingSetSidechainSourceIntent{id (1), 0, row.source, "In 4"});
        if (row.refusal != nullptr)
        {
            EXPECT_EQ (rig.actions.size(), before);
            ASSERT_EQ (rig.statusTexts.size(), 1);
            EXPECT_EQ (rig.statusTexts[0], row.refusal);
            continue;
        }
        EXPECT_TRUE (rig.statusTexts.isEmpty()) << rig.statusTexts.joinIntoString ("|");
        EXPECT_EQ (rig.state().tracks[1].effects[0].sidechainSourceTrackId, row.source);
    }
}

// A router whose stored state is an array (a damaged or foreign file) gets a
// fresh state instead of crashing the edit.
TEST (RoutingEdits, ARouterStoredAsAnArrayIsGivenAFreshState)
{
    Rig rig;
    rig.store.replaceState (VirodadStore::appStateFromVar (juce::JSON::parse (R"({
      "version": 1, "nextTrackId": 900,
      "tracks": [
        {"trackId": 610, "index": 0, "type": 0, "name": "Seq", "trackUid": "seq-q",
         "midiEffects": [{"uid": "r-1", "internalPluginId": "midi_router", "state": [3, 4]}]},
        {"trackId": 620, "index": 1, "type": 0, "name": "Pad", "trackUid": "pad-q"}
      ],
      "contents": []
    })")), true);
    // The router has to survive loading with its array state, or the edit below would test a
    // different case.
    ASSERT_EQ (rig.state().tracks[0].midiEffects.size(), 1u);
    rig.send (RoutingConnectMidiRouteIntent{610, "pad-q", {}, {}});
    const auto& state = rig.state().tracks[0].midiEffects[0].state;
    // An object now, no longer an array. The single output shows that the route went into this
    // router and that nothing of [3, 4] was carried over as an output.
    ASSERT_NE (state.getDynamicObject(), nullptr);
    ASSERT_EQ (state["outputs"].size(), 1);
    EXPECT_EQ (state["outputs"][0]["targetId"].toString(), "pad-q");
    EXPECT_EQ (state["outputs"][0]["targetName"].toString(), "Pad");
}

// The routing graph's snapshot check brings the shared view model up to date
// first, so the visual mixer and the strips read what the graph was built from.
TEST (MixerRoutingSnapshot, TheSnapshotCheckRefreshesTheViewModelBeforeTheSnapshot)
{
    Rig rig (3);
    auto& presenter = rig.presenter();
    // The model starts out empty, so the channels counted below come from the check itself. Its
    // result tells whether the snapshot was rebuilt: true the first time, false when called again
    // with no edit between.
    ASSERT_TRUE (presenter.getViewModel().channels.empty());
    EXPECT_TRUE (presenter.validateRoutingSnapshot());
    EXPECT_EQ (presenter.getViewModel().channels.size(), 4u) << "three tracks and the master";
    EXPECT_FALSE (presenter.validateRoutingSnapshot()) << "nothing moved: no rebuild";
}

// Without the shell's answer a track offers every effect slot as a key input,
// then its instrument's modulator input when it has an instrument.
TEST (MixerRoutingSnapshot, WithoutTheShellsListEverySlotAndTheInstrumentTakeAKey)
{
    Rig rig;
    rig.store.replaceState (VirodadStore::appStateFromVar (juce::JSON::parse (R"({
      "version": 1, "nextTrackId": 900,
      "tracks": [
        {"trackId": 710, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
         "effects": [{"internalPluginId": "reverb", "isInternal": true}, {"internalPluginId": "compressor", "isInternal": true}]},
        {"trackId": 720, "index": 1, "type": 1, "name": "Vox"},
        {"trackId": 730, "index": 2, "type": 0, "name": "Empty"}
      ],
      "contents": []
    })")),
                            true);
    auto& presenter = rig.presenter();
    // Asked by track id. Keys offers slots 0 and 1, the reverb as well as the compressor, and then
    // -1 for its instrument, the same slot number that the key intents use for it.
    const auto keys = presenter.sidechainTargetOptions (710);
    ASSERT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys[0].slotIndex, 0);
    EXPECT_EQ (keys[1].slotIndex, 1);
    EXPECT_EQ (keys[2].slotIndex, -1);
    EXPECT_EQ (keys[2].label, "Instrument modulator input");
    EXPECT_TRUE (presenter.sidechainTargetOptions (720).empty()) << "no slots, no instrument";
    EXPECT_TRUE (presenter.sidechainTargetOptions (730).empty()) << "an instrument track without an instrument";
    // This one takes the track's index, not its id as above: 0 is Keys, 1 is Vox.
    EXPECT_TRUE (presenter.hasSidechainTargets (0));
    EXPECT_FALSE (presenter.hasSidechainTargets (1));
}

// A routing edit from a track that no longer exists ends without a word.
TEST (RoutingEdits, AnUnknownSourceTrackEndsTheEditSilently)
{
    Rig rig (3);
    const auto id = [&rig] (int i) { return rig.state().tracks[(size_t) i].trackId; };
    const auto before = rig.actions.size();
    // The missing track is the one being edited. A missing target or key source is different: the
    // tables above expect "That node no longer exists" for it.
    rig.send (RoutingConnectAudioRouteIntent{987654, id (1)});
    rig.send (RoutingConnectAuxRouteIntent{987654, 0, 0});
    // Here the missing id is the track to be keyed, while the key's source, track 1, does exist.
    rig.send (RoutingSetSidechainSourceIntent{987654, -1, id (1), {}});
    EXPECT_EQ (rig.actions.size(), before);
    EXPECT_TRUE (rig.statusTexts.isEmpty()) << rig.statusTexts.joinIntoString ("|");
}
