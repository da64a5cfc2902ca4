/*
 * Checks the translation between store actions and JSON documents in both directions. A table of
 * sample records, one or more per kind, is encoded, decoded and encoded again, and the payloads
 * must agree; a second table pins the key names and their order. Further tables pin exact
 * payloads, the values read from an empty payload, and how odd or older input is read. Both sample
 * checks depend on the tables being complete, so a new action kind needs a row in each of them.
 * The undo head of an action is rebuilt on decoding and is never part of the payload.
 */
#include "store/json/JsonTestHelpers.h"

#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/codec/ActionJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// One record of every covered kind, each field away from its reading default.
std::vector<Action> sampleActions()
{
    // The trailing empty braces in most rows fill the undo head. It is not encoded, so its content
    // has no effect on the payload comparisons.
    std::vector<Action> actions;
    // The parameter is taken by value, so a temporary is moved into the variant, while a named
    // local such as duplicate or mapping is copied first and stays usable.
    const auto add = [&actions] (auto record) { actions.push_back (Action (std::move (record))); };

    add (SetBpmAction{97.5, {}});
    add (SetMasterVolumeAction{0.8f, {}});
    add (SetMasterPanAction{-0.3f, {}});
    add (SetMasterLayoutAction{2, {}});
    add (SetTuningFrequencyAction{432.0, {}});
    add (SetTimeSignatureAction{7, 8, {}});
    // Both curves lie within -1 to 1. The decoder limits the curve to that range, so a value
    // outside it would come back changed and fail the round trip.
    add (SetTempoMapAction{{{0.0, 100.0, true, 0.25f, true}, {16.0, 140.0, false, -1.0f, false}}, {}});
    add (SetMeterMapAction{{{0, 3, 4, 0xFF112233u}, {8, 5, 8, 0u}}, {}});
    // The second marker has no comment and colour 0, the two values that are left out of the JSON.
    // The list therefore covers both the full and the short form of an element.
    add (SetMarkersAction{{{4.0, "Verse", "quiet", 7}, {12.5, "Chorus", {}, 0}}, {}});
    add (SetSongBoundsAction{2.0, 64.0, {}});
    add (SetHarmonyScaleEventsAction{{{0.0, 2, "dorian"}, {32.0, 9, "minor"}}, {}});
    // The second chord has bass -1 and inversion 0, which are not written, so decoding has to
    // restore exactly these values from absent keys.
    add (SetHarmonyChordEventsAction{{{11, 0.0, 2.0, 5, "min7", 4, 1}, {12, 2.0, 4.0, 7, "maj", -1, 0}}, {}});
    add (SetProjectScaleRootAction{3, {}});
    add (SetProjectScaleTypeAction{5, {}});
    add (SetLoopEnabledAction{true, {}});
    // The owner id is 2^52 + 1, far above the 32-bit range, so an id narrowed to int on either
    // path would not survive the round trip. Several ids below are chosen in the same range.
    add (SetLoopRangeAction{8.0, 16.0, 4503599627370497LL, {}});
    add (SetMetronomeAction{true, 0.1f, {}});
    // This flag reads as true when its key is absent, so only false shows that the key was really
    // read. The stereo, allowLooping, regenerateNow and lane enabled flags further down are false
    // for the same reason.
    add (SetMetronomeAccentAction{false, {}});
    add (SetRecordAutomationAction{true, {}});
    add (SetAutomationModeAction{2, {}});

    add (AddTrackAction{1, 3, 4503599627370500LL, "0123456789abcdef0123456789abcdef", "Bass", 5, {}});
    add (RemoveTrackAction{2, 4503599627370501LL, {}});
    // Track indices and track ids are two separate lists. They have different lengths here, which
    // shows that they are carried independently and are not paired up or cut to the shorter one.
    add (RemoveTracksAction{{1, 3}, {10, 12, 4503599627370502LL}, {}});

    // Built step by step because it nests a whole track state and a list of clip states. Only a
    // few nested fields are set; the others keep the defaults of their types.
    DuplicateTrackAction duplicate;
    duplicate.sourceTrackIndex = 1;
    duplicate.insertIndex = 2;
    duplicate.trackSnapshot.trackId = 77;
    duplicate.trackSnapshot.name = "Keys";
    duplicate.trackSnapshot.trackUid = "fedcba9876543210fedcba9876543210";
    duplicate.trackSnapshot.volume = 0.5f;
    ContentState clip;
    clip.id = 901;
    clip.trackIndex = 1;
    clip.name = "Intro";
    clip.startBeat = 4.0;
    // The snapshots must form a list even for a single clip, since a bare object under this key is
    // read as no snapshots at all.
    duplicate.contentSnapshots = {clip};
    duplicate.newTrackId = 4503599627370503LL;
    duplicate.newTrackUid = "00112233445566778899aabbccddeeff";
    add (duplicate);

    add (SetTrackNameAction{1, "Lead", {}});
    add (SetEffectOutputBusAction{1, 42, {}});
    add (AddEffectOutputBusTargetAction{2, 43, {}});
    add (RemoveEffectOutputBusTargetAction{3, 44, {}});
    add (SetEffectOutputBusTargetLevelAction{1, 45, 0.7f, {}});
    add (SetEffectChainOutputGainAction{1, -6.5f, {}});
    add (SetInstrumentOutputGainAction{2, 3.25f, {}});
    add (SetInstrumentOutputPanAction{3, 0.4f, {}});
    add (SetTrackVolumeAction{2, 0.8f, {}});
    add (SetTrackPanAction{4, -0.9f, {}});
    add (SetTrackSurroundPanAction{1, 30.0f, 15.0f, 90.0f, 0.2f, {}});
    add (SetTrackMuteAction{1, true, {}});
    add (SetTrackSoloAction{2, true, {}});
    add (SetTrackArmedAction{3, true, {}});
    add (SetTrackMonitorAction{4, true, {}});
    add (SetTrackEffectChainBypassedAction{5, true, {}});
    add (SetTrackAudioInputChannelAction{1, 3, false, {}});
    // Within the limits of -100 to 20 dB that decoding applies, so the value comes back unchanged.
    add (SetTrackInputGainAction{2, -12.0f, {}});
    add (SetTrackDelayOffsetAction{3, -128, {}});
    add (SetTrackMidiPlaybackOffsetAction{4, 25, {}});
    add (SetTrackFrozenAction{1, true, {}});
    add (ApplyFreezeResultAction{1, "/tmp/freeze.wav", 48000.0, 12.5, 987654321012LL, {}});
    // Names are not empty and channels lie between 0 and 16. The decoder drops nameless filters
    // and limits channels to that range, so other values would not come back as they were sent.
    add (SetTrackMidiInputAction{2, {{"Keyboard", 0}, {"Pads", 10}}, {}});
    add (SetTrackColorAction{1, 6, "#ff8800", {}});
    add (SetMasterBusColorAction{"#123456", {}});
    add (SetTrackIconAction{1, "piano.svg", {}});
    add (SetTrackCollapsedAction{2, true, {}});
    add (SetAllTracksCollapsedAction{true, {}});
    add (SetMasterCollapsedAction{true, {}});
    add (SetTrackMixerCollapsedAction{3, true, {}});
    add (SetMasterMixerCollapsedAction{true, {}});
    add (SetAllMixerChannelsCollapsedAction{true, {}});
    add (SetAllEffectsCollapsedAction{4, true, true, {}});
    // Both filter masks read as 15 when absent, so 5 here and 9 in the next row can only come from
    // the payload.
    add (SetTrackTypeFilterAction{5, {}});
    add (SetMixerTrackTypeFilterAction{9, {}});

    ReplaceTrackStateAction replace;
    replace.trackIndex = 2;
    replace.trackState.name = "Preset";
    replace.trackState.trackUid = "abcdefabcdefabcdefabcdefabcdefab";
    replace.trackState.pan = 0.25f;
    add (replace);

    // The last value is 1 because -2 would leave out automationLanesInHeight, and the key table
    // expects all four keys for this record.
    add (SetTrackHeightAction{-1, 120, 3, 1, {}});

    // One mapping holds two different links, a controller link and a sidechain link, so fields of
    // both kinds pass through the same list.
    SetControlMappingAction mapping;
    mapping.targetControlId = "track/2/volume";
    ControllerLink cc;
    cc.ccNumber = 7;
    cc.midiChannel = 2;
    ControllerLink sidechain;
    sidechain.linkType = "sidechain";
    sidechain.sidechainTrackIndex = 3;
    sidechain.sidechainAttackMs = 25.0f;
    mapping.links = {cc, sidechain};
    add (mapping);

    add (MoveTrackAction{1, 2, 7, {}});

    // An object holding nested arrays, another object and fractional numbers. The same value is
    // put into many records; juce::var shares the underlying object by reference count, so these
    // records all point to one object and nothing may modify it.
    const auto state = parseJson (R"({"gain": 0.5, "bands": [[1, 2], {"q": 0.7}]})");
    EffectSlotState slot;
    slot.uid = "11112222333344445555666677778888";
    slot.name = "EQ";
    slot.mixLevel = 0.75f;
    MidiEffectSlotState midiSlot;
    midiSlot.uid = "99990000aaaabbbbccccddddeeeeffff";
    midiSlot.internalPluginId = "midi_arpeggiator";
    // The alpha byte sets the top bit, so as a signed 32-bit number this colour is negative:
    // 0xffcc2200 is written as -3399168.
    const juce::Colour red (0xffcc2200);

    add (LoadInstrumentAction{1, "/plugins/synth.vst3", 7, {}});
    // The unique id is negative on purpose of coverage: an id is left out only when it is 0, so -3
    // still has to be written.
    add (LoadEffectAction{1, 2, "/plugins/comp.vst3", -3, {}});
    add (AddEffectAction{2, 1, {}});
    add (RemoveInstrumentAction{3, {}});
    add (LoadInternalInstrumentAction{1, "sampler", state, {}});
    add (SetInternalInstrumentStateAction{2, state, {}});
    add (SetInternalInstrumentVisualStateAction{3, state, {}});
    add (SetInstrumentModulatorStateAction{4, state, {}});
    add (RemoveEffectAction{1, 2, {}});
    // The same slot appears twice, so a list that dropped equal elements would come back one
    // short.
    add (PasteEffectSlotsAction{1, {slot, slot}, 0, {}});
    add (MoveEffectAction{1, 4, 3, {}});
    add (SetEffectPropertiesAction{1, 2, "Glue", red, 0.5f, -0.25f, {}});
    add (SetEffectColorAction{1, 2, red, {}});
    add (SetEffectMuteAction{1, 2, true, {}});
    add (SetEffectSoloAction{1, 2, true, {}});
    add (SetEffectSidechainSourceAction{1, 2, 4503599627370510LL, "Kick", {}});
    add (SetInstrumentAuxOutputTargetsAction{1, 3, {20, 21}, {}});
    add (SetInstrumentSidechainSourceAction{1, 22, "Side", {}});
    add (SetEffectIconAction{1, 2, "fx.svg", {}});
    add (AddInternalEffectAction{1, "reverb", 2, state, {}});
    add (SetInternalEffectStateAction{1, 2, state, {}});
    add (SetEffectModulatorStateAction{1, 2, state, {}});
    add (SetEffectModulatorsOpenAction{1, 2, true, {}});
    add (SetMidiEffectModulatorsOpenAction{1, 2, true, {}});
    add (SetMasterEffectModulatorsOpenAction{2, true, {}});
    add (SetInstrumentModulatorsOpenAction{3, true, {}});
    add (SetInternalEffectCollapsedAction{1, 2, true, {}});
    add (SetVSTEffectCollapsedAction{1, 2, true, {}});
    add (SetInternalEffectBypassAction{1, 2, true, {}});
    // For a MIDI effect the id cabinet is kept as it is. Only the track and master effect kinds
    // read it as ir.
    add (AddMidiEffectAction{1, "cabinet", 2, state, {}});
    add (LoadMidiEffectAction{1, "/plugins/arp.vst3", "Arp", 2, 9, {}});
    add (RemoveMidiEffectAction{1, 2, {}});
    add (MoveMidiEffectAction{1, 2, 3, {}});
    add (PasteMidiEffectSlotsAction{1, {midiSlot}, 2, {}});
    add (SetMidiEffectStateAction{1, 2, state, {}});
    add (SetMidiEffectBypassAction{1, 2, true, {}});
    add (SetMidiEffectSoloAction{1, 2, true, {}});
    add (SetMidiEffectCollapsedAction{1, 2, true, {}});
    add (SetMidiEffectColorAction{1, 2, red, {}});
    add (SetMidiEffectModulatorStateAction{1, 2, state, {}});
    add (LoadMasterEffectAction{1, "/plugins/limiter.vst3", 11, {}});
    // The id must be ir and not cabinet, because this kind decodes cabinet as ir and the second
    // encoding would then differ from the first. A plug-in path is given although the effect is
    // internal, since the kind writes both whatever the flag says.
    add (AddMasterEffectAction{true, "ir", "Room", red, "/unused.vst3", 1, state, {}});
    add (RemoveMasterEffectAction{2, {}});
    add (PasteMasterEffectSlotsAction{{slot}, 1, {}});
    add (MoveMasterEffectAction{2, 1, {}});
    add (SetMasterEffectPropertiesAction{1, "Bus", red, 0.25f, 0.5f, {}});
    add (SetMasterEffectMuteAction{1, true, {}});
    add (SetMasterEffectSoloAction{1, true, {}});
    add (SetMasterInternalEffectStateAction{1, state, {}});
    add (SetMasterEffectModulatorStateAction{1, state, {}});
    add (SetMasterInternalEffectCollapsedAction{1, true, {}});
    add (SetMasterVSTEffectCollapsedAction{1, true, {}});

    // The lane id is pan throughout this group, because an absent parameterId reads as volume and
    // a record using volume could not tell the two apart.
    add (AddAutomationPointAction{1, "pan", 2.5, 0.25f, {}});
    add (MoveAutomationPointAction{1, "pan", 3, 4.0, 0.75f, {}});
    add (SetAutomationPointCurveAction{1, "pan", 3, -0.5f, {}});
    add (SetAutomationPointShapeAction{1, "pan", 3, 2, {}});

    ReplaceAutomationRangeAction range;
    range.trackIndex = -1;
    range.parameterId = "master/volume";
    range.startBeat = 4.0;
    range.endBeat = 8.0;
    AutomationPointState point;
    point.beatPosition = 6.0;
    point.value = 0.25f;
    // Two equal points on the same beat, which must both survive in the list.
    range.points = {point, point};
    add (range);

    add (DeleteAutomationPointAction{1, "pan", 3.0, 2, {}});
    add (CollapseColocatedAutomationPointsAction{1, "pan", 3.0, 1, {}});
    add (SimplifyAutomationLaneAction{1, "pan", 0.05, {}});
    add (QuantizeAutomationLaneAction{1, "pan", 0.5, {}});
    add (SetAutomationVisibleAction{1, true, {}});
    add (SetVisibleAutomationParamAction{1, "pan", {}});
    add (ClearAutomationLaneAction{1, "pan", {}});
    add (SetAutomationLaneEnabledAction{1, "pan", false, {}});
    add (RenameAutomationLaneAction{1, "old", "new", {}});

    const auto data = parseJson (R"({"notes": [{"pitch": 60, "start": 0.5}], "rows": "x..x|..x."})");
    // Larger than 32 bits can hold, so every clip row that uses it also checks that contentId
    // keeps its full width.
    const juce::int64 clipId = 4503599627370600LL;
    add (CreateContentAction{1, 1, 4.0, 8.0, "Take", "/audio/take.wav", 48000.0, 3.5, true, clipId, 77, {}});
    add (DeleteContentAction{clipId, {}});
    add (UpsertContentAction{clipId, data, {}});
    add (SetContentSampleHashAction{clipId, "abc123", {}});
    add (SetContentSamplePathLocalAction{clipId, "/local/take.wav", {}});
    add (DeleteSelectedContentsAction{});
    add (MergeSelectedClipsAction{2, {}});
    add (SplitSelectedClipsAction{6.5, {}});
    add (MoveContentAction{clipId, 3.5, {}});
    add (MoveContentToTrackAction{clipId, 2, 5.0, {}});
    add (ResizeContentAction{clipId, 1.0, 6.0, 0.5, 2.0, {}});
    add (SetContentLoopAction{clipId, 4.0, false, {}});
    add (ResetContentLengthToAutoAction{clipId, {}});
    add (ConvertAliasContentsAction{{clipId, 5}, {}});
    add (RenameContentAction{clipId, "Hook", {}});
    // The new id differs from the source id by only one, so a loss of the lowest digits or a
    // mix-up of the two keys would show.
    add (DuplicateContentAction{clipId, 4.0, true, clipId + 1, {}});
    add (DuplicateContentToTrackAction{clipId, 3, 12.0, true, {}});
    add (SplitContentAction{clipId, 2.25, {}});
    add (SetContentNotesAction{clipId, data, {}});
    // Unsorted and with a repeated index, so sorting or removing duplicates on the way would
    // change the payload.
    add (SetContentSelectedNotesAction{clipId, {3, 1, 3}, {}});
    add (SetContentClipAutomationAction{clipId, data, {}});
    add (SetContentSingerLyricsAction{clipId, "la la", {}});
    add (SetContentSingerLyricGroupsAction{clipId, {{0, 2, "la"}, {2, 1, "lo"}}, {}});
    add (SetContentSingerPhonemeOverridesAction{clipId, "l a", {}});
    add (SetContentSingerPhonemeTimingAction{clipId, "0.1", {}});
    add (SetContentSingerSubbankAction{clipId, "soft", {}});
    add (SetContentSingerRenderedAudioAction{clipId, "/render.wav", "sig", {}});
    add (SetSampleGainAction{clipId, 0.7f, {}});
    // The four flags alternate between true and false. If the decoder read one flag from its
    // neighbour's key, the second encoding would differ from the first.
    add (SetContentFadesAction{clipId, 1.0, 2.0, 0.25f, 0.75f, true, false, true, false, {}});
    add (ModifySampleBufferAction{clipId, 99, "Reverse", data, 3.25, {}});
    add (ReplaceSampleSourceAction{clipId, "/new.wav", 96000.0, 2.0, true, data, true, false, true, false, {}});
    add (SetSamplePlaybackOptionsAction{clipId, false, true, false, true, {}});
    add (SetSliceMarkersAction{clipId, data, {}});
    add (SetPitchEditsAction{clipId, data, {}});
    add (SetContentGeneratorConfigAction{clipId, 1, 2, data, false, {}});
    add (RegenerateGeneratedContentAction{clipId, {}});
    add (ConvertGeneratedContentToManualAction{clipId, {}});
    // All three values differ from what absent keys give, which is colour scheme 2, cell width 28
    // and 1 voice.
    add (SetBeatsEditorSettingsAction{1, 32, 4, {}});
    add (SetBeatsStepAction{clipId, 2, 15, true, 0.7f, -0.5f, {}});
    add (SetBeatsPatternAction{clipId, data, data, data, 16, {}});
    add (SetBeatsDrumParamAction{1, 3, "tune", 0.25f, {}});
    add (LoadBeatsKitAction{1, "808", {}});
    add (SetBeatsNumStepsAction{clipId, 64, {}});
    add (SetBeatsEngineStateAction{1, data, {}});

    add (SelectContentAction{clipId, true, {}});
    add (SelectContentsAction{{clipId, 5, 5}, {}});
    add (SelectAllContentsAction{});
    add (DeselectAllAction{});
    add (SelectTrackAction{2, true, {}});
    add (SelectTracksAction{1, {0, 1, 4}, {}});
    add (PlayAction{});
    // The position must not be negative, because a negative one is left out and the key table
    // expects positionBeats here.
    add (StopAction{8.0, {}});
    add (PauseAction{});
    add (SetPlayheadPositionAction{12.0, {}});
    add (StartRecordingAction{});
    add (StopRecordingAction{});
    add (SetPreviewModeAction{2, clipId, {}});
    add (SetEditorModeAction{1, clipId, {}});
    add (SetZoomAction{0.125, {}});
    add (SetScrollPositionAction{32.0, {}});
    // A negative snap is written as it stands, unlike a negative stop position. An absent key
    // would read as 4.
    add (SetGridSnapAction{-1.0, {}});
    add (CopySelectionAction{});
    add (CutSelectionAction{});
    add (PasteAction{8.0, 1, true, {}});
    add (NewProjectAction{4, {}});
    add (LoadProjectAction{"/songs/a.kelv", {}});
    // Saving has a file path field that is not written, so this kind and SetProjectPathAction
    // below have no keys in the key table.
    add (SaveProjectAction{});
    add (SetProjectMetadataAction{"Song", "Demo", "Me", "Pop", {}});
    add (SetProjectPathAction{});
    add (PluginRescanCompleteAction{});
    add (UndoAction{});
    add (RedoAction{});
    return actions;
}

// Every kind's keys in written order, for the sample records above (all
// conditional keys present).
const std::map<juce::String, juce::String> writtenKeys{
    {"SetBpmAction", "bpm"},
    {"SetMasterVolumeAction", "volume"},
    {"SetMasterPanAction", "pan"},
    {"SetMasterLayoutAction", "layout"},
    {"SetTuningFrequencyAction", "frequency"},
    {"SetTimeSignatureAction", "beatsPerBar,beatUnit"},
    {"SetTempoMapAction", "points"},
    {"SetMeterMapAction", "points"},
    {"SetMarkersAction", "markers"},
    {"SetSongBoundsAction", "startBeat,endBeat"},
    {"SetHarmonyScaleEventsAction", "events"},
    {"SetHarmonyChordEventsAction", "events"},
    {"SetProjectScaleRootAction", "scaleRoot"},
    {"SetProjectScaleTypeAction", "scaleType"},
    {"SetLoopEnabledAction", "enabled"},
    {"SetLoopRangeAction", "startBeat,endBeat,ownerContentId"},
    {"SetMetronomeAction", "enabled,volume"},
    {"SetMetronomeAccentAction", "enabled"},
    {"SetRecordAutomationAction", "enabled"},
    {"SetAutomationModeAction", "mode"},
    {"AddTrackAction", "trackType,insertIndex,trackId,trackUid,name,colorIndex"},
    {"RemoveTrackAction", "trackIndex,trackId"},
    {"RemoveTracksAction", "trackIndices,trackIds"},
    {"DuplicateTrackAction", "sourceTrackIndex,insertIndex,trackSnapshot,contentSnapshots,newTrackId,newTrackUid"},
    {"SetTrackNameAction", "trackIndex,name"},
    {"SetEffectOutputBusAction", "trackIndex,targetTrackId"},
    {"AddEffectOutputBusTargetAction", "trackIndex,targetTrackId"},
    {"RemoveEffectOutputBusTargetAction", "trackIndex,targetTrackId"},
    {"SetEffectOutputBusTargetLevelAction", "trackIndex,targetTrackId,level"},
    {"SetEffectChainOutputGainAction", "trackIndex,gainDb"},
    {"SetInstrumentOutputGainAction", "trackIndex,gainDb"},
    {"SetInstrumentOutputPanAction", "trackIndex,pan"},
    {"SetTrackVolumeAction", "trackIndex,volume"},
    {"SetTrackPanAction", "trackIndex,pan"},
    {"SetTrackSurroundPanAction", "trackIndex,azimuthDeg,elevationDeg,widthDeg,lfeSend"},
    {"SetTrackMuteAction", "trackIndex,mute"},
    {"SetTrackSoloAction", "trackIndex,solo"},
    {"SetTrackArmedAction", "trackIndex,armed"},
    {"SetTrackMonitorAction", "trackIndex,monitor"},
    {"SetTrackEffectChainBypassedAction", "trackIndex,bypassed"},
    {"SetTrackAudioInputChannelAction", "trackIndex,channelIndex,stereo"},
    {"SetTrackInputGainAction", "trackIndex,gainDb"},
    {"SetTrackDelayOffsetAction", "trackIndex,delayOffsetSamples"},
    {"SetTrackMidiPlaybackOffsetAction", "trackIndex,offsetMs"},
    {"SetTrackFrozenAction", "trackIndex,frozen"},
    {"ApplyFreezeResultAction", "trackIndex,freezeFilePath,freezeSampleRate,freezeLengthSeconds,freezeSignature"},
    {"SetTrackMidiInputAction", "trackIndex,filters"},
    {"SetTrackColorAction", "trackIndex,colorIndex,customColor"},
    {"SetMasterBusColorAction", "color"},
    {"SetTrackIconAction", "trackIndex,iconFileName"},
    {"SetTrackCollapsedAction", "trackIndex,collapsed"},
    {"SetAllTracksCollapsedAction", "collapsed"},
    {"SetMasterCollapsedAction", "collapsed"},
    {"SetTrackMixerCollapsedAction", "trackIndex,collapsed"},
    {"SetMasterMixerCollapsedAction", "collapsed"},
    {"SetAllMixerChannelsCollapsedAction", "collapsed"},
    {"SetAllEffectsCollapsedAction", "trackIndex,isMaster,collapsed"},
    {"SetTrackTypeFilterAction", "filterMask"},
    {"SetMixerTrackTypeFilterAction", "filterMask"},
    {"ReplaceTrackStateAction", "trackIndex,trackState"},
    {"SetTrackHeightAction", "trackIndex,height,automationSpace,automationLanesInHeight"},
    {"SetControlMappingAction", "targetControlId,links"},
    {"MoveTrackAction", "fromIndex,toIndex,fromTrackId"},
    {"LoadInstrumentAction", "trackIndex,pluginPath,pluginUniqueId"},
    {"LoadEffectAction", "trackIndex,slotIndex,pluginPath,pluginUniqueId"},
    {"AddEffectAction", "trackIndex,insertIndex"},
    {"RemoveInstrumentAction", "trackIndex"},
    {"LoadInternalInstrumentAction", "trackIndex,instrumentId,initialState"},
    {"SetInternalInstrumentStateAction", "trackIndex,newState"},
    {"SetInternalInstrumentVisualStateAction", "trackIndex,newState"},
    {"SetInstrumentModulatorStateAction", "trackIndex,newState"},
    {"RemoveEffectAction", "trackIndex,slotIndex"},
    {"PasteEffectSlotsAction", "trackIndex,insertIndex,slots"},
    {"MoveEffectAction", "trackIndex,fromIndex,toIndex"},
    {"SetEffectPropertiesAction", "trackIndex,slotIndex,name,color,mixLevel,pan"},
    {"SetEffectColorAction", "trackIndex,slotIndex,color"},
    {"SetEffectMuteAction", "trackIndex,slotIndex,mute"},
    {"SetEffectSoloAction", "trackIndex,slotIndex,solo"},
    {"SetEffectSidechainSourceAction", "trackIndex,slotIndex,sourceTrackId,sourceInputName"},
    {"SetInstrumentAuxOutputTargetsAction", "trackIndex,busIndex,targets"},
    {"SetInstrumentSidechainSourceAction", "trackIndex,sourceTrackId,sourceInputName"},
    {"SetEffectIconAction", "trackIndex,slotIndex,iconFileName"},
    {"AddInternalEffectAction", "trackIndex,internalPluginId,insertIndex,initialState"},
    {"SetInternalEffectStateAction", "trackIndex,slotIndex,newState"},
    {"SetEffectModulatorStateAction", "trackIndex,slotIndex,newState"},
    {"SetEffectModulatorsOpenAction", "trackIndex,slotIndex,open"},
    {"SetMidiEffectModulatorsOpenAction", "trackIndex,slotIndex,open"},
    {"SetMasterEffectModulatorsOpenAction", "slotIndex,open"},
    {"SetInstrumentModulatorsOpenAction", "trackIndex,open"},
    {"SetInternalEffectCollapsedAction", "trackIndex,slotIndex,collapsed"},
    {"SetVSTEffectCollapsedAction", "trackIndex,slotIndex,collapsed"},
    {"SetInternalEffectBypassAction", "trackIndex,slotIndex,bypassed"},
    {"AddMidiEffectAction", "trackIndex,internalPluginId,insertIndex,initialState"},
    {"LoadMidiEffectAction", "trackIndex,pluginPath,displayName,insertIndex,pluginUniqueId"},
    {"RemoveMidiEffectAction", "trackIndex,slotIndex"},
    {"MoveMidiEffectAction", "trackIndex,fromIndex,toIndex"},
    {"PasteMidiEffectSlotsAction", "trackIndex,insertIndex,slots"},
    {"SetMidiEffectStateAction", "trackIndex,slotIndex,newState"},
    {"SetMidiEffectBypassAction", "trackIndex,slotIndex,bypass"},
    {"SetMidiEffectSoloAction", "trackIndex,slotIndex,solo"},
    {"SetMidiEffectCollapsedAction", "trackIndex,slotIndex,collapsed"},
    {"SetMidiEffectColorAction", "trackIndex,slotIndex,color"},
    {"SetMidiEffectModulatorStateAction", "trackIndex,slotIndex,newState"},
    {"LoadMasterEffectAction", "slotIndex,pluginPath,pluginUniqueId"},
    {"AddMasterEffectAction", "isInternal,internalPluginId,name,color,pluginPath,insertIndex,initialState"},
    {"RemoveMasterEffectAction", "slotIndex"},
    {"PasteMasterEffectSlotsAction", "insertIndex,slots"},
    {"MoveMasterEffectAction", "fromIndex,toIndex"},
    {"SetMasterEffectPropertiesAction", "slotIndex,name,color,mixLevel,pan"},
    {"SetMasterEffectMuteAction", "slotIndex,mute"},
    {"SetMasterEffectSoloAction", "slotIndex,solo"},
    {"SetMasterInternalEffectStateAction", "slotIndex,newState"},
    {"SetMasterEffectModulatorStateAction", "slotIndex,newState"},
    {"SetMasterInternalEffectCollapsedAction", "slotIndex,collapsed"},
    {"SetMasterVSTEffectCollapsedAction", "slotIndex,collapsed"},
    {"AddAutomationPointAction", "trackIndex,parameterId,beatPosition,value"},
    {"MoveAutomationPointAction", "trackIndex,parameterId,pointIndex,newBeatPosition,newValue"},
    {"SetAutomationPointCurveAction", "trackIndex,parameterId,pointIndex,curve"},
    {"SetAutomationPointShapeAction", "trackIndex,parameterId,pointIndex,shape"},
    {"ReplaceAutomationRangeAction", "trackIndex,parameterId,startBeat,endBeat,points"},
    {"DeleteAutomationPointAction", "trackIndex,parameterId,beatPosition,pointIndex"},
    {"CollapseColocatedAutomationPointsAction", "trackIndex,parameterId,beatPosition,keepPointIndex"},
    {"SimplifyAutomationLaneAction", "trackIndex,parameterId,epsilon"},
    {"QuantizeAutomationLaneAction", "trackIndex,parameterId,snapBeats"},
    {"SetAutomationVisibleAction", "trackIndex,visible"},
    {"SetVisibleAutomationParamAction", "trackIndex,parameterId"},
    {"ClearAutomationLaneAction", "trackIndex,parameterId"},
    {"SetAutomationLaneEnabledAction", "trackIndex,parameterId,enabled"},
    {"RenameAutomationLaneAction", "trackIndex,oldParameterId,newParameterId"},
    {"CreateContentAction", "trackIndex,type,startBeat,lengthBeats,name,sampleFilePath,sampleRate,sampleLengthSeconds,"
                            "sampleLoaded,contentId,targetTrackId"},
    {"DeleteContentAction", "contentId"},
    {"UpsertContentAction", "contentId,contentData"},
    {"SetContentSampleHashAction", "contentId,sampleHash"},
    {"SetContentSamplePathLocalAction", "contentId,sampleFilePath"},
    {"DeleteSelectedContentsAction", ""},
    {"MergeSelectedClipsAction", "targetTrackIndex"},
    {"SplitSelectedClipsAction", "splitAtBeat"},
    {"MoveContentAction", "contentId,newStartBeat"},
    {"MoveContentToTrackAction", "contentId,newTrackIndex,newStartBeat"},
    {"ResizeContentAction", "contentId,newStartBeat,newLengthBeats,newContentStartOffset,newLoopLengthBeats"},
    {"SetContentLoopAction", "contentId,loopLengthBeats,allowLooping"},
    {"ResetContentLengthToAutoAction", "contentId"},
    {"ConvertAliasContentsAction", "contentIds"},
    {"RenameContentAction", "contentId,newName"},
    {"DuplicateContentAction", "contentId,offsetBeats,asAlias,newContentId"},
    {"DuplicateContentToTrackAction", "contentId,destTrackIndex,destStartBeat,asAlias"},
    {"SplitContentAction", "contentId,splitAtBeat"},
    {"SetContentNotesAction", "contentId,notesData"},
    {"SetContentSelectedNotesAction", "contentId,selectedNoteIndices"},
    {"SetContentClipAutomationAction", "contentId,clipAutomationData"},
    {"SetContentSingerLyricsAction", "contentId,singerLyrics"},
    {"SetContentSingerLyricGroupsAction", "contentId,singerLyricGroups"},
    {"SetContentSingerPhonemeOverridesAction", "contentId,singerPhonemeOverrides"},
    {"SetContentSingerPhonemeTimingAction", "contentId,singerPhonemeTiming"},
    {"SetContentSingerSubbankAction", "contentId,singerSubbank"},
    {"SetContentSingerRenderedAudioAction", "contentId,audioFilePath,signature"},
    {"SetSampleGainAction", "contentId,gain"},
    {"SetContentFadesAction", "contentId,fadeInBeats,fadeOutBeats,fadeInCurveY,fadeOutCurveY,fadeInIsAuto,"
                              "fadeOutIsAuto,fadeInUserSized,fadeOutUserSized"},
    {"ModifySampleBufferAction", "contentId,snapshotId,description,sampleEditOpsData,sampleLengthSeconds"},
    {"ReplaceSampleSourceAction", "contentId,sampleFilePath,sampleRate,sampleLengthSeconds,sampleLoaded,"
                                  "sampleEditOpsData,reverse,removeDc,reversePolarity,normalize"},
    {"SetSamplePlaybackOptionsAction", "contentId,reverse,removeDc,reversePolarity,normalize"},
    {"SetSliceMarkersAction", "contentId,slicePointsData"},
    {"SetPitchEditsAction", "contentId,pitchEditsData"},
    {"SetContentGeneratorConfigAction", "contentId,generatorType,generatorMode,generatorState,regenerateNow"},
    {"RegenerateGeneratedContentAction", "contentId"},
    {"ConvertGeneratedContentToManualAction", "contentId"},
    {"SetBeatsEditorSettingsAction", "colorScheme,cellWidth,maxVoices"},
    {"SetBeatsStepAction", "contentId,drumTrack,step,active,velocity,pan"},
    {"SetBeatsPatternAction", "contentId,gridData,velocityData,panData,numSteps"},
    {"SetBeatsDrumParamAction", "trackIndex,drumTrack,param,value"},
    {"LoadBeatsKitAction", "trackIndex,kitName"},
    {"SetBeatsNumStepsAction", "contentId,numSteps"},
    {"SetBeatsEngineStateAction", "trackIndex,newState"},
    {"SelectContentAction", "contentId,addToSelection"},
    {"SelectContentsAction", "contentIds"},
    {"SelectAllContentsAction", ""},
    {"DeselectAllAction", ""},
    {"SelectTrackAction", "trackIndex,addToSelection"},
    {"SelectTracksAction", "primaryTrackIndex,selectedTrackIndices"},
    {"PlayAction", ""},
    {"StopAction", "positionBeats"},
    {"PauseAction", ""},
    {"SetPlayheadPositionAction", "positionBeats"},
    {"StartRecordingAction", ""},
    {"StopRecordingAction", ""},
    {"SetPreviewModeAction", "mode,contentId"},
    {"SetEditorModeAction", "mode,contentId"},
    {"SetZoomAction", "beatsPerPixel"},
    {"SetScrollPositionAction", "positionBeats"},
    {"SetGridSnapAction", "snapBeats"},
    {"CopySelectionAction", ""},
    {"CutSelectionAction", ""},
    {"PasteAction", "atBeat,trackIndex,asAlias"},
    {"NewProjectAction", "numTracks"},
    {"LoadProjectAction", "filePath"},
    {"SaveProjectAction", ""},
    {"SetProjectMetadataAction", "projectTitle,comment,author,genre"},
    {"SetProjectPathAction", ""},
    {"PluginRescanCompleteAction", ""},
    {"UndoAction", ""},
    {"RedoAction", ""},
};

// The parameter is an index into the sample table, not an action, so each test run builds the
// table again and picks its own row.
class ActionJsonRoundTrip : public ::testing::TestWithParam<std::size_t>
{
};

// Sends one record through document, decoder and a second encoding. The two payloads are compared
// instead of the two records, so the result covers what the encoder writes; which keys it has to
// write is pinned by EveryKindWritesItsKeysInOrder.
TEST_P (ActionJsonRoundTrip, DecodedRecordMatchesAndGetsAFreshHead)
{
    // The vector must be a named local, because original refers to an element inside it and would
    // dangle if the table were a temporary.
    const auto actions = sampleActions();
    const auto& original = actions.at (GetParam());
    const auto kind = original.index();
    // The facts are looked up by the variant index of the record, so the expected label and flags
    // belong to the kind itself and not to the sample.
    const auto& facts = getActionKindFacts (kind);
    SCOPED_TRACE (std::string (facts.name));

    // The document has two parts: type holds the kind's name and data holds its payload. Decoding
    // below takes them as separate arguments.
    const auto document = makeActionDocument (original);
    EXPECT_EQ (document["type"].toString(), getActionTypeName (original));

    // The clock is read before and after decoding, so the new timestamp can be checked against a
    // range without knowing the exact time.
    const auto before = juce::Time::currentTimeMillis();
    bool succeeded = false;
    const auto decoded = decodeAction (document["type"].toString(), document["data"], succeeded);
    const auto after = juce::Time::currentTimeMillis();

    // These two checks stop the test on failure, since comparing payloads or heads of a fallback
    // or of another kind would only add confusing errors.
    ASSERT_TRUE (succeeded);
    ASSERT_EQ (decoded.index(), kind);
    expectSameJson (encodeActionPayload (decoded), document["data"]);

    // The head comes entirely from the facts of the kind plus the current time. Nothing in the
    // document describes it.
    const auto& head = getActionUndoInfo (decoded);
    EXPECT_EQ (head.label, juce::String (std::string (facts.undoLabel)));
    EXPECT_EQ (head.recordsUndo, facts.recordsUndo);
    EXPECT_EQ (head.mergeable, facts.mergeable);
    // Both limits are inclusive, because all three clock readings can fall within the same
    // millisecond.
    EXPECT_GE (head.timestampMs, before);
    EXPECT_LE (head.timestampMs, after);
}

// The range takes its end from the table, so a new row is tested without a change here. Test
// numbers follow the row order, and a row inserted in the middle shifts those after it.
INSTANTIATE_TEST_SUITE_P (EveryCoveredKind, ActionJsonRoundTrip,
                          ::testing::Range<std::size_t> (0, sampleActions().size()));

// Collects the variant indices in a set, so several rows of one kind count once. The set reaches
// the full count only if every kind has a row, which makes this test fail as soon as a kind is
// added without a sample.
TEST (ActionJson, TheSampleTableCoversEveryKind)
{
    std::set<std::size_t> sampled;

    for (const auto& action : sampleActions())
        sampled.insert (action.index());

    EXPECT_EQ (sampled.size(), actionKindCount);
}

TEST (ActionJson, EveryKindWritesItsKeysInOrder)
{
    // A map keeps one entry per key, so a kind name listed twice also makes the size fall short.
    // With equal sizes and each sampled name found below, the table and the kinds match one to
    // one.
    ASSERT_EQ (writtenKeys.size(), actionKindCount);

    for (const auto& action : sampleActions())
    {
        const auto name = getActionTypeName (action);
        // Checked before the lookup, since at() throws for a name that is not in the table. The
        // failure message then names the kind.
        ASSERT_EQ (writtenKeys.count (name), 1u) << name;
        // The keys are joined with commas in the order in which they were written, so a swapped
        // pair fails as well as a lost key. A kind without fields gives the empty text, which is
        // what its row holds.
        EXPECT_EQ (keysOf (encodeActionPayload (action)).joinIntoString (","), writtenKeys.at (name)) << name;
    }
}

TEST (ActionJson, TheSenderHeadNeverTravels)
{
    // The head holds a label, a time and two flags that all differ from what decoding must
    // produce. If any part leaked through, one of the checks below would fail.
    SetBpmAction bpm{140.0, {"Dragged tempo", 12345, false, false}};
    const auto payload = encodeActionPayload (bpm);
    // The payload must consist of the tempo alone, so there is no trace of the head under any key.
    expectSameJson (payload, parseJson (R"({"bpm": 140})"));

    // This overload has no success flag. It serves the tests that already know the type name to be
    // valid.
    const auto decoded = decodeAction ("SetBpmAction", payload);
    const auto& head = getActionUndoInfo (decoded);
    EXPECT_EQ (head.label, "Set BPM");
    EXPECT_TRUE (head.recordsUndo);
    EXPECT_TRUE (head.mergeable);
    // The fixed time 12345 belongs to the sender. The decoded action gets the time of its own
    // decoding.
    EXPECT_NE (head.timestampMs, 12345);
}

// One row of the exact payload table: how to build an action and the JSON it has to give.
struct WrittenCase
{
    const char* what;
    // A function and not a finished action, so the record is built inside the test run that checks
    // it.
    std::function<Action()> make;
    // Parsed before the comparison, so spaces and line breaks inside the text do not matter, while
    // the order of the keys does.
    const char* payload;
};

// Only the encoder runs in these tests. Reading is covered by the round trip and by the defaults
// table.
class ActionJsonWritten : public ::testing::TestWithParam<WrittenCase>
{
};

TEST_P (ActionJsonWritten, KeysValuesAndOrder)
{
    // Compared as trees: key order and value kinds matter, voids stay void.
    expectSameJson (encodeActionPayload (GetParam().make()), parseJson (GetParam().payload));
}

// Tests are named by position, because GoogleTest accepts only letters, digits and underscores in
// a name and the descriptions contain spaces. A row inserted in the middle renumbers the later
// ones.
INSTANTIATE_TEST_SUITE_P (
    Cases, ActionJsonWritten,
    ::testing::Values (
        WrittenCase{"bpm",
                    [] {
                        return Action (SetBpmAction{128.0, {}});
                    },
                    R"({"bpm": 128})"},
        WrittenCase{"float volume keeps its exact value",
                    [] {
                        // The float is widened to double and not rounded to a short decimal first:
                        // 0.8f becomes 0.800000011920929, so plain 0.8 would be a different
                        // number.
                        return Action (SetTrackVolumeAction{2, 0.8f, {}});
                    },
                    R"({"trackIndex": 2, "volume": 0.800000011920929})"},
        WrittenCase{"add track leaves out empty texts and a negative colour",
                    [] {
                        // Empty uid, empty name and colour -1 leave out their keys. The insert
                        // index is also -1 but is always written, so -1 alone does not mean that a
                        // key is dropped.
                        return Action (AddTrackAction{0, -1, 9, {}, {}, -1, {}});
                    },
                    R"({"trackType": 0, "insertIndex": -1, "trackId": 9})"},
        WrittenCase{"add track with everything",
                    [] {
                        // The counterpart of the row before: with all three optional values
                        // present they follow the fixed keys in this order.
                        return Action (AddTrackAction{1, -1, 42, "u", "Bass", 3, {}});
                    },
                    R"({"trackType": 1, "insertIndex": -1, "trackId": 42, "trackUid": "u", "name": "Bass",
                        "colorIndex": 3})"},
        WrittenCase{"empty appended lists hold the empty value", [] { return Action (RemoveTracksAction{}); },
                    R"({"trackIndices": null, "trackIds": null})"},
        WrittenCase{"appended lists in order",
                    [] {
                        // Lists with elements become arrays. The same lists give null when they
                        // are empty, and decoding reads null, like an absent key, as an empty
                        // list.
                        return Action (RemoveTracksAction{{1, 3}, {10, 12}, {}});
                    },
                    R"({"trackIndices": [1, 3], "trackIds": [10, 12]})"},
        WrittenCase{"no MIDI filters",
                    [] {
                        // An empty filter list is written as null. On reading, null makes the
                        // decoder look for the older device keys; this payload has none, so the
                        // list stays empty.
                        return Action (SetTrackMidiInputAction{4, {}, {}});
                    },
                    R"({"trackIndex": 4, "filters": null})"},
        WrittenCase{"track height leaves out -2",
                    [] {
                        // Only the lane count is dropped at -2, and the automation space of 3
                        // beside it is still written. An empty payload also reads back without
                        // either key.
                        return Action (SetTrackHeightAction{1, 90, 3, -2, {}});
                    },
                    R"({"trackIndex": 1, "height": 90, "automationSpace": 3})"},
        WrittenCase{"tempo point always has ramp and curve",
                    [] {
                        // False and 0 are written here. Tempo points have no optional keys, in
                        // contrast to markers and chords, whose neutral values are dropped.
                        return Action (SetTempoMapAction{{{0.0, 120.0, false, 0.0f, false}}, {}});
                    },
                    R"({"points": [{"beat": 0, "bpm": 120, "ramp": false, "curve": 0}]})"},
        WrittenCase{"marker without comment and colour",
                    [] {
                        // An empty comment and colour 0 both leave out their keys, which keeps the
                        // element down to beat and name.
                        return Action (SetMarkersAction{{{2.0, "A", {}, 0}}, {}});
                    },
                    R"({"markers": [{"beat": 2, "name": "A"}]})"},
        WrittenCase{"marker colour as the ARGB word in an int",
                    [] {
                        // The field is 64 bits wide and holds 4294901760, the unsigned value of
                        // 0xffff0000. Written as a signed 32-bit word it becomes 4294901760 -
                        // 4294967296 = -65536.
                        return Action (SetMarkersAction{{{2.0, "A", "c", (juce::int64)0xffff0000u}}, {}});
                    },
                    R"({"markers": [{"beat": 2, "name": "A", "comment": "c", "color": -65536}]})"},
        WrittenCase{"chord without bass and inversion",
                    [] {
                        // Bass is dropped at -1 but inversion at 0. The root is 0 as well and is
                        // still written, so the two rules apply to their own keys only.
                        return Action (SetHarmonyChordEventsAction{{{5, 0.0, 4.0, 0, "maj", -1, 0}}, {}});
                    },
                    R"({"events": [{"id": 5, "beat": 0, "length": 4, "root": 0, "qualityId": "maj"}]})"},
        WrittenCase{"chord with bass and inversion",
                    [] {
                        // The same chord with both optional values set, which come last and in
                        // this order.
                        return Action (SetHarmonyChordEventsAction{{{5, 0.0, 4.0, 0, "maj", 4, 1}}, {}});
                    },
                    R"({"events": [{"id": 5, "beat": 0, "length": 4, "root": 0, "qualityId": "maj", "bass": 4,
                        "inversion": 1}]})"},
        WrittenCase{"loop range owned by no clip",
                    [] {
                        // Owner 0 is written and not left out, so a reader always finds all three
                        // keys of a loop range.
                        return Action (SetLoopRangeAction{8.0, 16.0, 0, {}});
                    },
                    R"({"startBeat": 8, "endBeat": 16, "ownerContentId": 0})"},
        WrittenCase{"move track",
                    [] {
                        return Action (MoveTrackAction{0, 2, 7, {}});
                    },
                    R"({"fromIndex": 0, "toIndex": 2, "fromTrackId": 7})"},
        WrittenCase{"no plug-in unique id",
                    [] {
                        // A unique id of 0 is the value that is left out. Reading an absent id
                        // gives 0 again, so nothing is lost.
                        return Action (LoadInstrumentAction{1, "/p", 0, {}});
                    },
                    R"({"trackIndex": 1, "pluginPath": "/p"})"},
        WrittenCase{"slot colours are signed ARGB words",
                    [] {
                        // The word 0xff808080 is 4286611584 unsigned, and less 4294967296 that
                        // gives -8355712. Every opaque colour comes out negative in this way.
                        return Action (SetEffectColorAction{0, 1, juce::Colour (0xff808080), {}});
                    },
                    R"({"trackIndex": 0, "slotIndex": 1, "color": -8355712})"},
        WrittenCase{"effect properties",
                    [] {
                        // A default juce::Colour is transparent black with the ARGB word 0, and it
                        // is written as 0 here and not left out.
                        return Action (SetEffectPropertiesAction{0, 1, "A", juce::Colour(), 0.5f, -0.25f, {}});
                    },
                    R"({"trackIndex": 0, "slotIndex": 1, "name": "A", "color": 0, "mixLevel": 0.5, "pan": -0.25})"},
        WrittenCase{"hosted master effect writes all seven keys",
                    [] {
                        // No key is optional for this kind. The empty id becomes an empty text,
                        // the index stays -1 and the empty state becomes null.
                        return Action (AddMasterEffectAction{false, {}, "Lim", juce::Colour(), "/l", -1, {}, {}});
                    },
                    R"({"isInternal": false, "internalPluginId": "", "name": "Lim", "color": 0, "pluginPath": "/l",
                        "insertIndex": -1, "initialState": null})"},
        WrittenCase{"no slots to paste",
                    [] {
                        // Slot lists give an empty array when there is nothing in them, unlike the
                        // track id lists, which give null.
                        return Action (PasteEffectSlotsAction{2, {}, -1, {}});
                    },
                    R"({"trackIndex": 2, "insertIndex": -1, "slots": []})"},
        WrittenCase{"delete the point nearest a beat",
                    [] {
                        // A point index of -1 means that no index was given, so only the beat is
                        // written. The sample table holds the other form with index 2.
                        return Action (DeleteAutomationPointAction{1, "volume", 2.0, -1, {}});
                    },
                    R"({"trackIndex": 1, "parameterId": "volume", "beatPosition": 2})"},
        WrittenCase{"rename writes the old id first",
                    [] {
                        return Action (RenameAutomationLaneAction{1, "a", "b", {}});
                    },
                    R"({"trackIndex": 1, "oldParameterId": "a", "newParameterId": "b"})"},
        WrittenCase{"a MIDI clip still writes all eleven keys",
                    [] {
                        // Empty path, zero rate, zero ids and the false flag are all written. This
                        // matters for the sample rate: an absent key would read as 44100 and not
                        // as 0.
                        return Action (CreateContentAction{0, 0, 1.0, 4.0, "M", {}, 0.0, 0.0, false, 0, 0, {}});
                    },
                    R"({"trackIndex": 0, "type": 0, "startBeat": 1, "lengthBeats": 4, "name": "M",
                        "sampleFilePath": "", "sampleRate": 0, "sampleLengthSeconds": 0, "sampleLoaded": false,
                        "contentId": 0, "targetTrackId": 0})"},
        WrittenCase{"move clip",
                    [] {
                        return Action (MoveContentAction{12, 3.5, {}});
                    },
                    R"({"contentId": 12, "newStartBeat": 3.5})"},
        WrittenCase{"no selected notes is an empty array",
                    [] {
                        // The result is an empty array, not null, so note selections follow a
                        // different rule from the clip and track selections below.
                        return Action (SetContentSelectedNotesAction{3, {}, {}});
                    },
                    R"({"contentId": 3, "selectedNoteIndices": []})"},
        WrittenCase{"no selected clips is the empty value", [] { return Action (SelectContentsAction{}); },
                    R"({"contentIds": null})"},
        WrittenCase{"no selected tracks is the empty value",
                    [] {
                        // The primary track is written on its own, even when the list of selected
                        // tracks is empty and becomes null.
                        return Action (SelectTracksAction{2, {}, {}});
                    },
                    R"({"primaryTrackIndex": 2, "selectedTrackIndices": null})"},
        WrittenCase{"drum step floats",
                    [] {
                        // Velocity 0.7f widens to 0.699999988079071, slightly below 0.7, while the
                        // pan of 0 is exact.
                        return Action (SetBeatsStepAction{1, 0, 3, true, 0.7f, 0.0f, {}});
                    },
                    R"({"contentId": 1, "drumTrack": 0, "step": 3, "active": true, "velocity": 0.699999988079071,
                        "pan": 0})"},
        WrittenCase{"stop at a position",
                    [] {
                        return Action (StopAction{4.0, {}});
                    },
                    R"({"positionBeats": 4})"},
        WrittenCase{"stop at the return position",
                    [] {
                        // Any record with this negative position gives an object without keys. The
                        // absence of the key is what tells the reader that no position was given.
                        return Action (StopAction{-1.0, {}});
                    },
                    "{}"},
        WrittenCase{"stop at the start",
                    [] {
                        // Zero is a real position and has to be written. If it were dropped like a
                        // negative one, a stop at the start could not be told from a stop without
                        // a position.
                        return Action (StopAction{0.0, {}});
                    },
                    R"({"positionBeats": 0})"},
        WrittenCase{"paste",
                    [] {
                        return Action (PasteAction{8.0, 1, true, {}});
                    },
                    R"({"atBeat": 8, "trackIndex": 1, "asAlias": true})"},
        WrittenCase{"new project",
                    [] {
                        return Action (NewProjectAction{8, {}});
                    },
                    R"({"numTracks": 8})"}),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// Uses 2^53 - 1, the largest id for which a double still holds every whole number up to it
// exactly.
TEST (ActionJson, IdsTravelAsWholeNumbers)
{
    const auto payload = encodeActionPayload (RemoveTrackAction{0, 9007199254740991LL, {}});
    // The type is checked as well as the value, because a double would hold this id exactly too
    // and pass the value check alone.
    EXPECT_TRUE (payload["trackId"].isInt64());
    EXPECT_EQ ((juce::int64)payload["trackId"], 9007199254740991LL);
}

// One row of the defaults table: a kind and the payload it gives after it was decoded from
// nothing.
struct DefaultsCase
{
    // Also becomes the name of the test, so it has to be a plain identifier and may appear only
    // once in the table.
    const char* type;
    // Optional keys whose default is the value that is left out do not appear here.
    // AddTrackAction, for instance, shows three keys and not six.
    const char* payloadAfterDecoding;
};

class ActionJsonDefaults : public ::testing::TestWithParam<DefaultsCase>
{
};

// A missing key reads as its default; re-encoding shows every field at once.
TEST_P (ActionJsonDefaults, EmptyPayloadReadsTheDefaults)
{
    const auto expected = parseJson (GetParam().payloadAfterDecoding);

    // Besides an empty object, this tries a void value, a number, a text and an array. None of
    // them has keys to offer, and all must read like the empty object without being reported as a
    // failure.
    for (const auto& payload : {parseJson ("{}"), juce::var(), juce::var (12), juce::var ("text"), parseJson ("[1]")})
    {
        bool succeeded = false;
        const auto decoded = decodeAction (GetParam().type, payload, succeeded);
        // Success depends on the type name alone. A payload of the wrong shape still gives a
        // complete record made of defaults.
        ASSERT_TRUE (succeeded);
        EXPECT_EQ (getActionTypeName (decoded), GetParam().type);
        expectSameJson (encodeActionPayload (decoded), expected);
    }
}

// The table lists a selection of kinds, mainly those with a default other than zero or empty. The
// names in the rows double as test names, and GoogleTest refuses a repeated one.
INSTANTIATE_TEST_SUITE_P (
    Cases, ActionJsonDefaults,
    ::testing::Values (
        DefaultsCase{"SetBpmAction", R"({"bpm": 120})"}, DefaultsCase{"SetMasterVolumeAction", R"({"volume": 1})"},
        DefaultsCase{"SetTuningFrequencyAction", R"({"frequency": 440})"},
        DefaultsCase{"SetTimeSignatureAction", R"({"beatsPerBar": 4, "beatUnit": 4})"},
        DefaultsCase{"SetTempoMapAction", R"({"points": []})"},
        DefaultsCase{"SetSongBoundsAction", R"({"startBeat": 0, "endBeat": -1})"},
        DefaultsCase{"SetLoopRangeAction", R"({"startBeat": 0, "endBeat": 4, "ownerContentId": 0})"},
        DefaultsCase{"SetMetronomeAction", R"({"enabled": false, "volume": 0.5})"},
        DefaultsCase{"SetMetronomeAccentAction", R"({"enabled": true})"},
        DefaultsCase{"AddTrackAction", R"({"trackType": 0, "insertIndex": -1, "trackId": 0})"},
        DefaultsCase{"RemoveTracksAction", R"({"trackIndices": null, "trackIds": null})"},
        DefaultsCase{"SetEffectOutputBusTargetLevelAction", R"({"trackIndex": 0, "targetTrackId": 0, "level": 1})"},
        DefaultsCase{"SetTrackVolumeAction", R"({"trackIndex": 0, "volume": 1})"},
        DefaultsCase{"SetTrackSurroundPanAction",
                     R"({"trackIndex": 0, "azimuthDeg": 0, "elevationDeg": 0, "widthDeg": 60, "lfeSend": 0})"},
        DefaultsCase{"SetTrackAudioInputChannelAction", R"({"trackIndex": 0, "channelIndex": -1, "stereo": true})"},
        DefaultsCase{"SetTrackMidiInputAction", R"({"trackIndex": 0, "filters": null})"},
        DefaultsCase{"SetTrackTypeFilterAction", R"({"filterMask": 15})"},
        DefaultsCase{"SetMixerTrackTypeFilterAction", R"({"filterMask": 15})"},
        DefaultsCase{"SetTrackHeightAction", R"({"trackIndex": 0, "height": 80})"},
        DefaultsCase{"SetControlMappingAction", R"({"targetControlId": "", "links": []})"},
        DefaultsCase{"AddEffectAction", R"({"trackIndex": 0, "insertIndex": -1})"},
        DefaultsCase{"SetEffectPropertiesAction",
                     R"({"trackIndex": 0, "slotIndex": 0, "name": "", "color": 0, "mixLevel": 1, "pan": 0})"},
        DefaultsCase{"SetEffectModulatorsOpenAction", R"({"trackIndex": -1, "slotIndex": -1, "open": false})"},
        DefaultsCase{"SetMasterEffectModulatorsOpenAction", R"({"slotIndex": -1, "open": false})"},
        DefaultsCase{"SetInstrumentModulatorsOpenAction", R"({"trackIndex": -1, "open": false})"},
        DefaultsCase{"AddMidiEffectAction",
                     R"({"trackIndex": 0, "internalPluginId": "", "insertIndex": -1, "initialState": null})"},
        DefaultsCase{"LoadMidiEffectAction",
                     R"({"trackIndex": -1, "pluginPath": "", "displayName": "", "insertIndex": -1})"},
        DefaultsCase{"PasteMasterEffectSlotsAction", R"({"insertIndex": -1, "slots": []})"},
        DefaultsCase{"AddAutomationPointAction",
                     R"({"trackIndex": 0, "parameterId": "volume", "beatPosition": 0, "value": 0.5})"},
        DefaultsCase{"DeleteAutomationPointAction", R"({"trackIndex": 0, "parameterId": "volume", "beatPosition": 0})"},
        DefaultsCase{"SimplifyAutomationLaneAction", R"({"trackIndex": 0, "parameterId": "volume", "epsilon": 0.01})"},
        DefaultsCase{"QuantizeAutomationLaneAction",
                     R"({"trackIndex": 0, "parameterId": "volume", "snapBeats": 0.25})"},
        DefaultsCase{"SetAutomationLaneEnabledAction",
                     R"({"trackIndex": 0, "parameterId": "volume", "enabled": true})"},
        DefaultsCase{"RenameAutomationLaneAction", R"({"trackIndex": 0, "oldParameterId": "", "newParameterId": ""})"},
        DefaultsCase{"CreateContentAction",
                     R"({"trackIndex": 0, "type": 0, "startBeat": 0, "lengthBeats": 1, "name": "",
                         "sampleFilePath": "", "sampleRate": 44100, "sampleLengthSeconds": 0, "sampleLoaded": false,
                         "contentId": 0, "targetTrackId": 0})"},
        DefaultsCase{"ResizeContentAction",
                     R"({"contentId": 0, "newStartBeat": 0, "newLengthBeats": 1, "newContentStartOffset": 0,
                         "newLoopLengthBeats": -1})"},
        DefaultsCase{"SetContentLoopAction", R"({"contentId": 0, "loopLengthBeats": 0, "allowLooping": true})"},
        DefaultsCase{"SetSampleGainAction", R"({"contentId": 0, "gain": 1})"},
        DefaultsCase{"SetContentFadesAction",
                     R"({"contentId": 0, "fadeInBeats": 0, "fadeOutBeats": 0, "fadeInCurveY": 0.5,
                         "fadeOutCurveY": 0.5, "fadeInIsAuto": false, "fadeOutIsAuto": false,
                         "fadeInUserSized": false, "fadeOutUserSized": false})"},
        DefaultsCase{"SetContentGeneratorConfigAction",
                     R"({"contentId": 0, "generatorType": 0, "generatorMode": 0, "generatorState": null,
                         "regenerateNow": true})"},
        DefaultsCase{"SetBeatsEditorSettingsAction", R"({"colorScheme": 2, "cellWidth": 28, "maxVoices": 1})"},
        DefaultsCase{"SetBeatsStepAction",
                     R"({"contentId": 0, "drumTrack": 0, "step": 0, "active": false, "velocity": 1, "pan": 0})"},
        DefaultsCase{"SetBeatsPatternAction",
                     R"({"contentId": 0, "gridData": null, "velocityData": null, "panData": null, "numSteps": 32})"},
        DefaultsCase{"SetBeatsDrumParamAction", R"({"trackIndex": 0, "drumTrack": 0, "param": "volume", "value": 0})"},
        DefaultsCase{"SetBeatsNumStepsAction", R"({"contentId": 0, "numSteps": 32})"}, DefaultsCase{"StopAction", "{}"},
        DefaultsCase{"SetZoomAction", R"({"beatsPerPixel": 1})"},
        DefaultsCase{"SetGridSnapAction", R"({"snapBeats": 4})"},
        DefaultsCase{"NewProjectAction", R"({"numTracks": 8})"},
        DefaultsCase{"SetProjectMetadataAction", R"({"projectTitle": "", "comment": "", "author": "", "genre": ""})"},
        DefaultsCase{"RedoAction", "{}"}),
    [] (const auto& info) { return std::string (info.param.type); });

// Checked field by field, because the nested track snapshot would make an expected payload long
// and tie it to every default of TrackState.
TEST (ActionJson, DuplicateTrackDefaults)
{
    // The snapshots are given as an object where a list belongs. The decoder must not take that
    // object as a single clip, so the list stays empty.
    const auto decoded = decodeAction ("DuplicateTrackAction", parseJson (R"({"contentSnapshots": {"id": 3}})"));
    // The decoded variant has to stay in a named variable, because the pointer refers to the
    // record stored inside it.
    const auto* duplicate = std::get_if<DuplicateTrackAction> (&decoded);
    ASSERT_NE (duplicate, nullptr);
    EXPECT_EQ (duplicate->sourceTrackIndex, -1);
    EXPECT_EQ (duplicate->insertIndex, -1);
    EXPECT_TRUE (duplicate->contentSnapshots.empty());
    // Compared with a new TrackState and not with a number, so the test still holds if that
    // default is changed.
    EXPECT_EQ (duplicate->trackSnapshot.volume, TrackState{}.volume);
}

TEST (ActionJson, ListElementsThatAreNoObjectsStillGiveOneRecordEach)
{
    // The first element is a number, the others have a curve far outside the range. Three elements
    // go in and three points must come out.
    const auto decoded = decodeAction ("SetTempoMapAction", parseJson (R"({"points": [7, {"curve": 3},
                                                                                  {"curve": -7}]})"));
    const auto* tempo = std::get_if<SetTempoMapAction> (&decoded);
    ASSERT_NE (tempo, nullptr);
    // Stops the test if the count is wrong, since the checks below index the first three points
    // directly.
    ASSERT_EQ (tempo->points.size(), 3u);
    // The element 7 has no keys to read, so all four fields of the first point take their defaults
    // of beat 0, 120 bpm, no ramp and curve 0.
    EXPECT_EQ (tempo->points[0].beat, 0.0);
    EXPECT_EQ (tempo->points[0].bpm, 120.0);
    EXPECT_FALSE (tempo->points[0].ramp);
    EXPECT_EQ (tempo->points[0].curve, 0.0f);
    // Curves are limited to the range from -1 to 1: 3 is cut to 1 and -7 to -1.
    EXPECT_EQ (tempo->points[1].curve, 1.0f);
    EXPECT_EQ (tempo->points[2].curve, -1.0f);
}

TEST (ActionJson, InputGainIsLimited)
{
    // One value beyond each end: 40 is cut to 20 and -500 is raised to -100.
    for (const auto& [given, expected] : {std::pair{40.0, 20.0f}, std::pair{-500.0, -100.0f}})
    {
        auto* object = new juce::DynamicObject();
        // The var takes a counted reference to the new object and frees it at the end of each
        // pass. The raw pointer stays valid meanwhile, and the property set through it below is
        // visible in the payload.
        juce::var payload (object);
        object->setProperty ("gainDb", given);
        const auto decoded = decodeAction ("SetTrackInputGainAction", payload);
        EXPECT_EQ (std::get_if<SetTrackInputGainAction> (&decoded)->gainDb, expected);
    }
}

TEST (ActionJson, TheCabinetEffectIsReadAsTheImpulseResponseEffect)
{
    // The same payload goes to three kinds, so any difference in the results comes from the kind
    // and not from the input.
    const auto payload = parseJson (R"({"internalPluginId": "cabinet"})");
    EXPECT_EQ (std::get<AddInternalEffectAction> (decodeAction ("AddInternalEffectAction", payload)).internalPluginId,
               "ir");
    EXPECT_EQ (std::get<AddMasterEffectAction> (decodeAction ("AddMasterEffectAction", payload)).internalPluginId,
               "ir");
    // The renaming does not apply to MIDI effects, so the id arrives there as it was sent.
    EXPECT_EQ (std::get<AddMidiEffectAction> (decodeAction ("AddMidiEffectAction", payload)).internalPluginId,
               "cabinet");
}

TEST (ActionJson, SlotColoursAndStoredValues)
{
    // The number is the signed form of opaque black: -16777216 + 4294967296 = 4278190080, which is
    // 0xff000000.
    const auto colour =
        std::get<SetEffectColorAction> (decodeAction ("SetEffectColorAction", parseJson (R"({"color": -16777216})")))
            .color;
    EXPECT_EQ (colour.getARGB(), 0xff000000u);
    // Without a colour key a new master effect gets the ARGB word 0, fully transparent, and not
    // some visible standard colour.
    EXPECT_EQ (
        std::get<AddMasterEffectAction> (decodeAction ("AddMasterEffectAction", parseJson ("{}"))).color.getARGB(), 0u);

    // Stored values travel by reference, unchanged, both ways.
    const auto state = parseJson (R"({"bands": [[1, 2], {"q": 0.7}]})");
    const auto payload = encodeActionPayload (SetInternalEffectStateAction{0, 1, state, {}});
    // The object pointers are compared, so this fails if encoding makes a deep copy, even one with
    // equal content. A consequence is that a change made through one holder is seen by the action
    // and its payload alike.
    EXPECT_EQ (payload["newState"].getDynamicObject(), state.getDynamicObject());
    const auto decoded =
        std::get<SetInternalEffectStateAction> (decodeAction ("SetInternalEffectStateAction", payload));
    EXPECT_EQ (decoded.newState.getDynamicObject(), state.getDynamicObject());
}

// A list is needed to get any slots, but what its elements look like does not affect how many
// slots there are.
TEST (ActionJson, EveryElementOfASlotListGivesOneSlot)
{
    // Decodes the text and returns only the slots by value, so nothing refers to the decoded
    // action after the call.
    const auto read = [] (const char* payload)
    { return std::get<PasteEffectSlotsAction> (decodeAction ("PasteEffectSlotsAction", parseJson (payload))).slots; };

    // An object that looks like a single slot is not taken as a list of one.
    EXPECT_TRUE (read (R"({"slots": {"name": "x"}})").empty());
    // Neither the number 1 nor the empty object carries any slot fields. Both still give a slot
    // with default values, so positions in the list stay aligned with the input.
    const auto slots = read (R"({"slots": [1, {}]})");
    ASSERT_EQ (slots.size(), 2u);
    EXPECT_EQ (slots[0].mixLevel, EffectSlotState{}.mixLevel);
    EXPECT_EQ (slots[1].color, EffectSlotState{}.color);
}

TEST (ActionJson, NumberListsReadArraysOnly)
{
    // Returns the whole record, because some of the checks look at the ids and others at the
    // indices.
    const auto read = [] (const char* payload)
    { return std::get<RemoveTracksAction> (decodeAction ("RemoveTracksAction", parseJson (payload))); };

    // Elements are converted one by one and none is skipped: the text 5 gives 5, 7.9 is cut to 7,
    // true gives 1 and an object gives 0.
    EXPECT_EQ (read (R"({"trackIds": ["5", 7.9, true, {}], "trackIndices": [2, 2]})").trackIds,
               (std::vector<juce::int64>{5, 7, 1, 0}));
    // Repeated indices are kept, and the list is read although the ids are absent.
    EXPECT_EQ (read (R"({"trackIndices": [2, 2]})").trackIndices, (std::vector<int>{2, 2}));

    // Null, an object, a bare text and an absent key all give an empty list. The text 5 counts as
    // a number only inside an array and is not treated as a list of one.
    for (const auto* payload : {R"({"trackIds": null})", R"({"trackIds": {"a": 1}})", R"({"trackIds": "5"})", "{}"})
        EXPECT_TRUE (read (payload).trackIds.empty()) << payload;
}

// One row of MIDI input forms: a payload and the filters and track index it has to give.
struct MidiInputCase
{
    const char* payload;
    std::vector<MidiDeviceFilter> filters;
    int trackIndex;
};

class ActionJsonMidiInput : public ::testing::TestWithParam<MidiInputCase>
{
};

// Older payloads name their devices outside the filter list. Both forms must end up as the same
// list of name and channel pairs.
TEST_P (ActionJsonMidiInput, CurrentAndOlderForms)
{
    const auto decoded = decodeAction ("SetTrackMidiInputAction", parseJson (GetParam().payload));
    const auto& input = std::get<SetTrackMidiInputAction> (decoded);
    EXPECT_EQ (input.trackIndex, GetParam().trackIndex);
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ (input.filters.size(), GetParam().filters.size());

    for (size_t i = 0; i < input.filters.size(); ++i)
    {
        EXPECT_EQ (input.filters[i].name, GetParam().filters[i].name);
        EXPECT_EQ (input.filters[i].channel, GetParam().filters[i].channel);
    }
}

// A nameless filter is dropped, and channels are limited to 0 to 16, so 40 gives 16 and -4 gives
// 0. The newest form present wins: an empty filters array already counts and hides deviceName,
// while null falls through to deviceNames, which comes before deviceName. The single channel 5
// then applies to both A and B.
INSTANTIATE_TEST_SUITE_P (
    Cases, ActionJsonMidiInput,
    ::testing::Values (MidiInputCase{R"({"filters": [{"name": "", "channel": 3}, {"name": "Pads", "channel": 40}]})",
                                     {{"Pads", 16}},
                                     0},
                       MidiInputCase{R"({"deviceName": "Keys", "channel": -4, "trackIndex": 2})", {{"Keys", 0}}, 2},
                       MidiInputCase{R"({"filters": [], "deviceName": "Keys"})", {}, 0},
                       MidiInputCase{R"({"filters": null, "deviceNames": ["A", "B"], "deviceName": "C", "channel": 5})",
                                     {{"A", 5}, {"B", 5}},
                                     0},
                       MidiInputCase{R"({"deviceName": "", "trackIndex": 1})", {}, 1}));

// A mapping document carries its links, so a peer or a replay applies the
// mapping instead of removing it; a document without links still removes it.
TEST (ActionJson, ControlMappingLinksTravel)
{
    SetControlMappingAction mapping;
    mapping.targetControlId = "master/volume";
    ControllerLink link;
    link.ccNumber = 74;
    // A second value away from its usual setting, so the check does not rest on the controller
    // number alone.
    link.outputMax = 0.5f;
    mapping.links = {link};

    const auto decoded =
        std::get<SetControlMappingAction> (decodeAction ("SetControlMappingAction", encodeActionPayload (mapping)));
    EXPECT_EQ (decoded.targetControlId, "master/volume");
    ASSERT_EQ (decoded.links.size(), 1u);
    // Compares the link as a whole, including the fields this test leaves at their defaults.
    EXPECT_TRUE (decoded.links[0] == link);

    // The absent links key reads as an empty list, and the target id must still arrive, because it
    // says which mapping is to be removed.
    const auto removal = std::get<SetControlMappingAction> (
        decodeAction ("SetControlMappingAction", parseJson (R"({"targetControlId": "master/volume"})")));
    EXPECT_EQ (removal.targetControlId, "master/volume");
    EXPECT_TRUE (removal.links.empty());
}

// Decoding keeps no state from one call to the next. The timestamps are left out of the
// comparison, because the two calls can fall into different milliseconds.
TEST (ActionJson, SamePayloadTwiceDiffersAtMostInTime)
{
    const auto payload = parseJson (R"({"trackIndex": 3, "volume": 0.25})");
    const auto first = decodeAction ("SetTrackVolumeAction", payload);
    const auto second = decodeAction ("SetTrackVolumeAction", payload);
    expectSameJson (encodeActionPayload (first), encodeActionPayload (second));
    EXPECT_EQ (getActionUndoInfo (first).label, getActionUndoInfo (second).label);
}

// Names that are no kind give a harmless fallback and a false flag.
TEST (ActionJson, UnknownAndUnsupportedTypesAreReported)
{
    // Names must match exactly: another letter case, a shortened name, a space at either end or a
    // namespace prefix each make the name unknown.
    for (const auto* type :
         {"setBpmAction", "", "SetBpm", " SetBpmAction", "SetBpmAction ", "Action", "VirodadStore::UndoAction"})
    {
        SCOPED_TRACE (type);

        // Runs both overloads, first the one with the success flag and then the one without, and
        // expects the same fallback from each.
        for (int form = 0; form < 2; ++form)
        {
            // Starts as true, so the check below passes only if the decoder really sets it to
            // false.
            bool succeeded = true;
            const auto decoded = form == 0 ? decodeAction (type, parseJson (R"({"bpm": 90})"), succeeded)
                                           : decodeAction (type, parseJson (R"({"bpm": 90})"));
            if (form == 0)
            {
                EXPECT_FALSE (succeeded);
            }

            // The fallback is the action that clears the selection, and the bpm value in the
            // payload has no effect on it.
            ASSERT_NE (std::get_if<DeselectAllAction> (&decoded), nullptr);
            const auto& head = getActionUndoInfo (decoded);
            EXPECT_EQ (head.label, "Deselect all");
            // The fallback is not recorded for undo and does not merge, so an unknown document
            // leaves no entry of its own in the undo history.
            EXPECT_FALSE (head.recordsUndo);
            EXPECT_FALSE (head.mergeable);
            // The fallback gets a complete head with a time, just like an action that was decoded
            // normally.
            EXPECT_GT (head.timestampMs, 0);
        }
    }
}

// The data part must be present as an object even when there is nothing to write, so a reader can
// ask it for keys in the same way for every kind.
TEST (ActionJson, KindsWithoutFieldsGiveAnEmptyObject)
{
    const auto document = makeActionDocument (Action (UndoAction{}));
    EXPECT_EQ (document["type"].toString(), "UndoAction");
    EXPECT_TRUE (document["data"].isObject());
    expectSameJson (document["data"], parseJson ("{}"));
}

// Applies to saving and to setting the project path. LoadProjectAction is different and does write
// its filePath, as the key table shows.
TEST (ActionJson, LocalPathsDoNotTravel)
{
    SaveProjectAction save;
    save.filePath = "/home/me/song.kelv";
    SetProjectPathAction path;
    path.filePath = "/home/me/song.kelv";
    expectSameJson (encodeActionPayload (save), parseJson ("{}"));
    expectSameJson (encodeActionPayload (path), parseJson ("{}"));

    // Checks the reading side separately: even when a document carries a path, the decoder ignores
    // it and leaves the field empty. A path from another machine therefore never reaches these two
    // actions.
    const auto withPath = parseJson (R"({"filePath": "/elsewhere.kelv"})");
    EXPECT_TRUE (std::get<SaveProjectAction> (decodeAction ("SaveProjectAction", withPath)).filePath.isEmpty());
    EXPECT_TRUE (std::get<SetProjectPathAction> (decodeAction ("SetProjectPathAction", withPath)).filePath.isEmpty());
}

// The reducer replaces all four texts, so they travel; a document without
// them still clears the project info.
TEST (ActionJson, ProjectInfoTravelsWithItsTexts)
{
    // Four different letters, so two texts that changed places would be noticed.
    const auto payload = encodeActionPayload (SetProjectMetadataAction{"T", "C", "A", "G", {}});
    const auto decoded = std::get<SetProjectMetadataAction> (decodeAction ("SetProjectMetadataAction", payload));
    EXPECT_EQ (decoded.projectTitle, "T");
    EXPECT_EQ (decoded.comment, "C");
    EXPECT_EQ (decoded.author, "A");
    EXPECT_EQ (decoded.genre, "G");

    // Absent texts read as empty and do not mean that the old text is kept.
    const auto cleared =
        std::get<SetProjectMetadataAction> (decodeAction ("SetProjectMetadataAction", parseJson ("{}")));
    EXPECT_TRUE (cleared.projectTitle.isEmpty() && cleared.author.isEmpty());
}

// A group starts at note 0 or later and covers at least one note, whatever the payload says.
TEST (ActionJson, LyricGroupsAreKeptInRange)
{
    // In the first group the start is raised from -3 to 0 and the count from 0 to 1. The second
    // element is a number without keys and still gives a group, with a count of 1.
    const auto payload = parseJson (R"({"singerLyricGroups": [{"noteStartIndex": -3, "noteCount": 0}, 5]})");
    const auto groups =
        std::get<SetContentSingerLyricGroupsAction> (decodeAction ("SetContentSingerLyricGroupsAction", payload))
            .singerLyricGroups;
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].noteStartIndex, 0);
    EXPECT_EQ (groups[0].noteCount, 1);
    EXPECT_TRUE (groups[0].displayLyric.isEmpty());
    EXPECT_EQ (groups[1].noteCount, 1);
}

TEST (ActionJson, SelectionListsKeepOrderAndDuplicates)
{
    // The repeated 2 is kept and the text 5 is converted to a number, so the result has as many
    // entries as the array.
    const auto notes = parseJson (R"({"selectedNoteIndices": [2, 2, "5"]})");
    EXPECT_EQ (std::get<SetContentSelectedNotesAction> (decodeAction ("SetContentSelectedNotesAction", notes))
                   .selectedNoteIndices,
               (std::vector<int>{2, 2, 5}));

    // Null is what the encoder writes for an empty selection, so it has to read back as an empty
    // list. The primary track is absent here and reads as 0.
    const auto tracks = std::get<SelectTracksAction> (
        decodeAction ("SelectTracksAction", parseJson (R"({"selectedTrackIndices": null})")));
    EXPECT_TRUE (tracks.selectedTrackIndices.empty());
    EXPECT_EQ (tracks.primaryTrackIndex, 0);

    const auto clips = [] (const char* payload)
    { return std::get<SelectContentsAction> (decodeAction ("SelectContentsAction", parseJson (payload))).contentIds; };

    // Null, an absent key and an object where a list belongs all mean that no clip is selected.
    for (const auto* payload : {R"({"contentIds": null})", "{}", R"({"contentIds": {"a": 1}})"})
        EXPECT_TRUE (clips (payload).empty()) << payload;

    // Clip ids follow the same conversion as track ids: the text gives 5 and the fraction of 7.9
    // is cut off.
    EXPECT_EQ (clips (R"({"contentIds": ["5", 7.9]})"), (std::vector<juce::int64>{5, 7}));
}
} // namespace
