/*
 * Holds the list of action kinds and the Action variant to a catalogue written out by hand. The
 * index ties them together: a kind's row, its place in the macro list and its alternative in the
 * variant share one number, so a kind put in the middle shifts those after it. The first tests
 * compare names, labels and flags by index, later ones check the undo head that a record carries,
 * and others check that copies, moves and visits keep the whole record, or keep the variant empty
 * if it holds nothing.
 */
#include "store/Action.h"
#include "store/ActionKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace VirodadStore;

// The catalogue as published: index, record name, undo label, and the flags
// U (records undo), M (mergeable), L (local-only), "-" for none.
struct KindRow
{
    std::size_t index;
    const char* name;
    // The text a fresh undo head of this kind starts with. It need not be unique: indices 44 and
    // 45 are both "Freeze track".
    const char* label;
    // Read by has(), which looks for a letter anywhere in the string, so the order of the letters
    // does not matter.
    std::string flags;
};

// The rows repeat by hand what the macro list states, so a rename, a changed flag or a moved kind
// shows up as a failure. A new kind needs a row at its own index, and the rows behind it, the
// index sets and the fixed numbers further down have to follow. Row 1, "UML", records undo, merges
// and is local; row 133, "L", is local and leaves no step.
const std::vector<KindRow> catalogue{
    {0, "SetBpmAction", "Set BPM", "UM"},
    {1, "SetMasterVolumeAction", "Set master volume", "UML"},
    {2, "SetMasterPanAction", "Set master pan", "UM"},
    {3, "SetMasterLayoutAction", "Set master speaker layout", "U"},
    {4, "SetTuningFrequencyAction", "Set tuning frequency", "U"},
    {5, "SetTimeSignatureAction", "Set time signature", "U"},
    {6, "SetTempoMapAction", "Edit tempo automation", "U"},
    {7, "SetMeterMapAction", "Edit time-signature changes", "U"},
    {8, "SetMarkersAction", "Edit markers", "U"},
    {9, "SetSongBoundsAction", "Set song bounds", "U"},
    {10, "SetHarmonyScaleEventsAction", "Edit harmony scale changes", "U"},
    {11, "SetHarmonyChordEventsAction", "Edit harmony chords", "U"},
    {12, "SetProjectScaleRootAction", "Set project scale root", "UM"},
    {13, "SetProjectScaleTypeAction", "Set project scale type", "UM"},
    {14, "SetLoopEnabledAction", "Toggle loop", "UL"},
    {15, "SetLoopRangeAction", "Set loop range", "UL"},
    {16, "SetMetronomeAction", "Set metronome", "UL"},
    {17, "SetMetronomeAccentAction", "Set metronome accent", "UL"},
    {18, "SetRecordAutomationAction", "Set record automation", "UL"},
    {19, "SetAutomationModeAction", "Set automation mode", "UL"},
    {20, "AddTrackAction", "Add track", "U"},
    {21, "RemoveTrackAction", "Remove track", "U"},
    {22, "RemoveTracksAction", "Remove tracks", "U"},
    {23, "DuplicateTrackAction", "Duplicate track", "U"},
    {24, "SetTrackNameAction", "Rename track", "U"},
    {25, "SetEffectOutputBusAction", "Set effect output bus", "U"},
    {26, "AddEffectOutputBusTargetAction", "Add effect output bus target", "U"},
    {27, "RemoveEffectOutputBusTargetAction", "Remove effect output bus target", "U"},
    {28, "SetEffectOutputBusTargetLevelAction", "Set effect output bus target level", "UM"},
    {29, "SetEffectChainOutputGainAction", "Set effect chain output gain", "UM"},
    {30, "SetInstrumentOutputGainAction", "Set instrument output gain", "UM"},
    {31, "SetInstrumentOutputPanAction", "Set instrument output pan", "UM"},
    {32, "SetTrackVolumeAction", "Set track volume", "UM"},
    {33, "SetTrackPanAction", "Set track pan", "UM"},
    {34, "SetTrackSurroundPanAction", "Set surround position", "UM"},
    {35, "SetTrackMuteAction", "Toggle mute", "UL"},
    {36, "SetTrackSoloAction", "Toggle solo", "UL"},
    {37, "SetTrackArmedAction", "Arm track", "UL"},
    {38, "SetTrackMonitorAction", "Toggle monitor", "UL"},
    {39, "SetTrackEffectChainBypassedAction", "Toggle track effect chain bypass", "U"},
    {40, "SetTrackAudioInputChannelAction", "Set track audio input channel", "U"},
    {41, "SetTrackInputGainAction", "Set track input gain", "UM"},
    {42, "SetTrackDelayOffsetAction", "Set track delay offset", "UM"},
    {43, "SetTrackMidiPlaybackOffsetAction", "Set MIDI playback offset", "UM"},
    {44, "SetTrackFrozenAction", "Freeze track", "UL"},
    {45, "ApplyFreezeResultAction", "Freeze track", "UL"},
    {46, "SetTrackMidiInputAction", "Set track MIDI input", "U"},
    {47, "SetTrackColorAction", "Set track color", "U"},
    {48, "SetMasterBusColorAction", "Set master bus color", "U"},
    {49, "SetTrackIconAction", "Set track icon", "U"},
    {50, "SetTrackCollapsedAction", "Collapse track", "-"},
    {51, "SetAllTracksCollapsedAction", "Collapse all tracks", "-"},
    {52, "SetMasterCollapsedAction", "Collapse master", "-"},
    {53, "SetTrackMixerCollapsedAction", "Collapse mixer track", "-"},
    {54, "SetMasterMixerCollapsedAction", "Collapse mixer master", "-"},
    {55, "SetAllMixerChannelsCollapsedAction", "Collapse all mixer channels", "-"},
    {56, "SetAllEffectsCollapsedAction", "Collapse all effects", "-"},
    {57, "SetTrackTypeFilterAction", "Set track type filter", "-"},
    {58, "SetMixerTrackTypeFilterAction", "Set mixer track type filter", "-"},
    {59, "ReplaceTrackStateAction", "Load track preset", "U"},
    {60, "SetTrackHeightAction", "Set track height", "-"},
    {61, "SetControlMappingAction", "Set control mapping", "U"},
    {62, "MoveTrackAction", "Move track", "U"},
    {63, "LoadInstrumentAction", "Load instrument", "U"},
    {64, "LoadEffectAction", "Load effect", "U"},
    {65, "AddEffectAction", "Add effect slot", "U"},
    {66, "RemoveInstrumentAction", "Remove instrument", "U"},
    {67, "LoadInternalInstrumentAction", "Load internal instrument", "U"},
    {68, "SetInternalInstrumentStateAction", "Update internal instrument", "UM"},
    {69, "SetInternalInstrumentVisualStateAction", "Update instrument view", "-"},
    {70, "SetInstrumentModulatorStateAction", "Update instrument modulator", "UM"},
    {71, "RemoveEffectAction", "Remove effect", "U"},
    {72, "PasteEffectSlotsAction", "Paste effect slots", "U"},
    {73, "MoveEffectAction", "Move effect", "U"},
    {74, "SetEffectPropertiesAction", "Set effect properties", "UM"},
    {75, "SetEffectColorAction", "Set effect color", "UM"},
    {76, "SetEffectMuteAction", "Toggle effect mute", "U"},
    {77, "SetEffectSoloAction", "Toggle effect solo", "U"},
    {78, "SetEffectSidechainSourceAction", "Set effect sidechain source", "U"},
    {79, "SetInstrumentAuxOutputTargetsAction", "Set instrument aux output targets", "U"},
    {80, "SetInstrumentSidechainSourceAction", "Set instrument modulator source", "U"},
    {81, "SetEffectIconAction", "Set effect icon", "U"},
    {82, "AddInternalEffectAction", "Add internal effect", "U"},
    {83, "SetInternalEffectStateAction", "Update internal effect", "UM"},
    {84, "SetEffectModulatorStateAction", "Update effect modulator", "UM"},
    {85, "SetEffectModulatorsOpenAction", "Toggle effect modulator panel", "-"},
    {86, "SetMidiEffectModulatorsOpenAction", "Toggle MIDI effect modulator panel", "-"},
    {87, "SetMasterEffectModulatorsOpenAction", "Toggle master effect modulator panel", "-"},
    {88, "SetInstrumentModulatorsOpenAction", "Toggle instrument modulator panel", "-"},
    {89, "SetInternalEffectCollapsedAction", "Toggle internal effect collapsed", "-"},
    {90, "SetVSTEffectCollapsedAction", "Toggle VST effect collapsed", "-"},
    {91, "SetInternalEffectBypassAction", "Toggle internal effect bypass", "U"},
    {92, "AddMidiEffectAction", "Add MIDI effect", "U"},
    {93, "LoadMidiEffectAction", "Add MIDI effect plugin", "U"},
    {94, "RemoveMidiEffectAction", "Remove MIDI effect", "U"},
    {95, "MoveMidiEffectAction", "Move MIDI effect", "U"},
    {96, "PasteMidiEffectSlotsAction", "Paste MIDI effect slots", "U"},
    {97, "SetMidiEffectStateAction", "Update MIDI effect", "UM"},
    {98, "SetMidiEffectBypassAction", "Toggle MIDI effect bypass", "U"},
    {99, "SetMidiEffectSoloAction", "Toggle MIDI effect solo", "U"},
    {100, "SetMidiEffectCollapsedAction", "Toggle MIDI effect collapsed", "-"},
    {101, "SetMidiEffectColorAction", "Set MIDI effect color", "UM"},
    {102, "SetMidiEffectModulatorStateAction", "Update MIDI effect modulator", "UM"},
    {103, "LoadMasterEffectAction", "Load master effect", "U"},
    {104, "AddMasterEffectAction", "Add master effect slot", "U"},
    {105, "RemoveMasterEffectAction", "Remove master effect", "U"},
    {106, "PasteMasterEffectSlotsAction", "Paste master effect slots", "U"},
    {107, "MoveMasterEffectAction", "Move master effect", "U"},
    {108, "SetMasterEffectPropertiesAction", "Set master effect properties", "UM"},
    {109, "SetMasterEffectMuteAction", "Toggle master effect mute", "U"},
    {110, "SetMasterEffectSoloAction", "Toggle master effect solo", "U"},
    {111, "SetMasterInternalEffectStateAction", "Update master internal effect", "UM"},
    {112, "SetMasterEffectModulatorStateAction", "Update master effect modulator", "UM"},
    {113, "SetMasterInternalEffectCollapsedAction", "Toggle master internal effect collapsed", "-"},
    {114, "SetMasterVSTEffectCollapsedAction", "Toggle master VST effect collapsed", "-"},
    {115, "AddAutomationPointAction", "Add automation point", "U"},
    {116, "MoveAutomationPointAction", "Move automation point", "UM"},
    {117, "SetAutomationPointCurveAction", "Set automation curve", "UM"},
    {118, "SetAutomationPointShapeAction", "Set automation point shape", "U"},
    {119, "ReplaceAutomationRangeAction", "Write automation", "U"},
    {120, "DeleteAutomationPointAction", "Delete automation point", "U"},
    {121, "CollapseColocatedAutomationPointsAction", "Merge automation point", "U"},
    {122, "SimplifyAutomationLaneAction", "Simplify automation", "U"},
    {123, "QuantizeAutomationLaneAction", "Quantize automation", "U"},
    {124, "SetAutomationVisibleAction", "Toggle automation", "-"},
    {125, "SetVisibleAutomationParamAction", "Select automation parameter", "-"},
    {126, "ClearAutomationLaneAction", "Clear automation lane", "U"},
    {127, "SetAutomationLaneEnabledAction", "Toggle automation lane", "U"},
    {128, "RenameAutomationLaneAction", "Rename automation lane", "U"},
    {129, "CreateContentAction", "Create clip", "U"},
    {130, "DeleteContentAction", "Delete clip", "U"},
    {131, "UpsertContentAction", "Update clip", "U"},
    {132, "SetContentSampleHashAction", "Set sample hash", "-"},
    {133, "SetContentSamplePathLocalAction", "Resolve sample", "L"},
    {134, "DeleteSelectedContentsAction", "Delete selected clips", "U"},
    {135, "MergeSelectedClipsAction", "Merge selected clips", "U"},
    {136, "SplitSelectedClipsAction", "Split selected clips", "U"},
    {137, "MoveContentAction", "Move clip", "UM"},
    {138, "MoveContentToTrackAction", "Move clip to track", "U"},
    {139, "ResizeContentAction", "Resize clip", "UM"},
    {140, "SetContentLoopAction", "Set clip loop", "U"},
    {141, "ResetContentLengthToAutoAction", "Fit clip length to content", "U"},
    {142, "ConvertAliasContentsAction", "Convert alias clips", "U"},
    {143, "RenameContentAction", "Rename clip", "U"},
    {144, "DuplicateContentAction", "Duplicate clip", "U"},
    {145, "DuplicateContentToTrackAction", "Clone clip", "U"},
    {146, "SplitContentAction", "Split clip", "U"},
    {147, "SetContentNotesAction", "Edit notes", "UM"},
    {148, "SetContentSelectedNotesAction", "Select notes", "UML"},
    {149, "SetContentClipAutomationAction", "Edit clip automation", "U"},
    {150, "SetContentSingerLyricsAction", "Edit singer lyrics", "UM"},
    {151, "SetContentSingerLyricGroupsAction", "Auto-fit singer lyrics", "UM"},
    {152, "SetContentSingerPhonemeOverridesAction", "Edit singer phoneme overrides", "UM"},
    {153, "SetContentSingerPhonemeTimingAction", "Edit singer phoneme timing", "UM"},
    {154, "SetContentSingerSubbankAction", "Set singer voice mode", "UM"},
    {155, "SetContentSingerRenderedAudioAction", "Update singer render", "UL"},
    {156, "SetSampleGainAction", "Set sample gain", "UM"},
    {157, "SetContentFadesAction", "Adjust clip fades", "UM"},
    {158, "ModifySampleBufferAction", "Modify sample", "U"},
    {159, "ReplaceSampleSourceAction", "Replace sample source", "U"},
    {160, "SetSamplePlaybackOptionsAction", "Set sample playback options", "U"},
    {161, "SetSliceMarkersAction", "Set slice markers", "U"},
    {162, "SetPitchEditsAction", "Edit pitch", "U"},
    {163, "SetContentGeneratorConfigAction", "Set content generator", "UM"},
    {164, "RegenerateGeneratedContentAction", "Regenerate generated clip", "U"},
    {165, "ConvertGeneratedContentToManualAction", "Convert generated clip", "U"},
    {166, "SetBeatsEditorSettingsAction", "Set drums editor settings", "-"},
    {167, "SetBeatsStepAction", "Toggle drum step", "U"},
    {168, "SetBeatsPatternAction", "Set drums pattern", "U"},
    {169, "SetBeatsDrumParamAction", "Set drum parameter", "UM"},
    {170, "LoadBeatsKitAction", "Load drumkit", "U"},
    {171, "SetBeatsNumStepsAction", "Set pattern length", "U"},
    {172, "SetBeatsEngineStateAction", "Update drums engine", "UM"},
    {173, "SelectContentAction", "Select clip", "L"},
    {174, "SelectContentsAction", "Select clips", "L"},
    {175, "SelectAllContentsAction", "Select all", "L"},
    {176, "DeselectAllAction", "Deselect all", "L"},
    {177, "SelectTrackAction", "Select track", "L"},
    {178, "SelectTracksAction", "Select tracks", "L"},
    {179, "PlayAction", "Play", "L"},
    {180, "StopAction", "Stop", "L"},
    {181, "PauseAction", "Pause", "L"},
    {182, "SetPlayheadPositionAction", "Seek", "L"},
    {183, "StartRecordingAction", "Record", "L"},
    {184, "StopRecordingAction", "Stop recording", "L"},
    {185, "SetPreviewModeAction", "Set preview mode", "L"},
    {186, "SetEditorModeAction", "Change editor", "L"},
    {187, "SetZoomAction", "Zoom", "L"},
    {188, "SetScrollPositionAction", "Scroll", "L"},
    {189, "SetGridSnapAction", "Set grid snap", "L"},
    {190, "CopySelectionAction", "Copy", "UL"},
    {191, "CutSelectionAction", "Cut", "U"},
    {192, "PasteAction", "Paste", "U"},
    {193, "NewProjectAction", "New project", "-"},
    {194, "LoadProjectAction", "Open project", "-"},
    {195, "SaveProjectAction", "Save project", "-"},
    {196, "SetProjectMetadataAction", "Set project info", "U"},
    {197, "SetProjectPathAction", "Set project path", "L"},
    {198, "PluginRescanCompleteAction", "Plugin scan complete", "-"},
    {199, "UndoAction", "Undo", "-"},
    {200, "RedoAction", "Redo", "-"},
};

// Turns inclusive ranges into a set of indices, so {50, 58} adds nine numbers and {60, 60} adds
// one. Overlapping ranges collapse without notice, since a set drops repeats; the size checks in
// the caller would then come out too low.
std::set<std::size_t> indices (std::initializer_list<std::pair<std::size_t, std::size_t>> ranges)
{
    std::set<std::size_t> result;

    for (auto [first, last] : ranges)
        for (auto i = first; i <= last; ++i)
            result.insert (i);

    return result;
}

// find returns npos when the letter is absent, so an empty string and "-" both read as no flag
// set.
bool has (const std::string& flags, char flag)
{
    return flags.find (flag) != std::string::npos;
}

// One record of every kind, with empty fields, in list order.
std::vector<Action> makeOneOfEachKind()
{
    std::vector<Action> actions;
    actions.reserve (actionKindCount);
// Expands to one emplace_back per entry of the list. The label and flags parameters are there
// because the list passes three arguments per entry; they are dropped, as the record is made with
// name{} and not through a head builder.
#define VIRODAD_TEST_ADD_KIND(name, label, flags) actions.emplace_back (name{});
    // The expansion runs in list order, which lets callers use a kind's index as the index into
    // the vector. The macro is undefined right after, so its name does not reach the code below.
    VIRODAD_STORE_ACTION_KINDS (VIRODAD_TEST_ADD_KIND)
#undef VIRODAD_TEST_ADD_KIND
    return actions;
}

// Looks up each catalogue row in both directions, from index to name and from name to index, and
// reads the local-only flag from the facts as well as through isLocalOnlyActionKind, which have to
// agree.
TEST (ActionKinds, EveryKindHasItsCatalogueNameLabelAndFlags)
{
    // An ASSERT, because with a row too many the loop would ask for facts beyond the last kind,
    // which throws. With a row too few, some kind would go unchecked.
    ASSERT_EQ (catalogue.size(), actionKindCount);

    for (const auto& row : catalogue)
    {
        SCOPED_TRACE (row.name);
        const auto& facts = getActionKindFacts (row.index);

        EXPECT_EQ (getActionKindName (row.index), row.name);
        // The lookup returns an optional, so a name that is not found compares unequal to the
        // index instead of reading an empty value.
        EXPECT_EQ (findActionKindIndex (row.name), row.index);
        EXPECT_EQ (facts.undoLabel, row.label);
        EXPECT_EQ (facts.recordsUndo, has (row.flags, 'U'));
        EXPECT_EQ (facts.mergeable, has (row.flags, 'M'));
        EXPECT_EQ (facts.localOnly, has (row.flags, 'L'));
        EXPECT_EQ (isLocalOnlyActionKind (row.index), facts.localOnly);
    }
}

// The three classes are also published as index sets; both views must agree.
TEST (ActionKinds, ClassSetsAgreeWithPerKindFlags)
{
    // Kinds that leave no undo step, among them collapsing tracks (50 to 56) and selection and
    // transport (173 to 189). 190, Copy, is left out because it does record undo although it is
    // local.
    const auto noUndo = indices ({{50, 58},
                                  {60, 60},
                                  {69, 69},
                                  {85, 90},
                                  {100, 100},
                                  {113, 114},
                                  {124, 125},
                                  {132, 133},
                                  {166, 166},
                                  {173, 189},
                                  {193, 195},
                                  {197, 200}});
    // Kinds whose steps may merge. No index here is also in noUndo, so a mergeable kind always
    // records undo; 148, selecting notes, is in this set and in the local one.
    const auto merge = indices ({{0, 2},     {12, 13},   {28, 34},   {41, 43},   {68, 68},   {70, 70},   {74, 75},
                                 {83, 84},   {97, 97},   {101, 102}, {108, 108}, {111, 112}, {116, 117}, {137, 137},
                                 {139, 139}, {147, 148}, {150, 154}, {156, 157}, {163, 163}, {169, 169}, {172, 172}});
    // Being local is independent of undo: 133 is local without a step, 14 to 19 are local with
    // one.
    const auto local =
        indices ({{1, 1}, {14, 19}, {35, 38}, {44, 45}, {133, 133}, {148, 148}, {155, 155}, {173, 190}, {197, 197}});

    // The counts guard the sets themselves against a mistyped range: for local, 1 + 6 + 4 + 2 + 1
    // + 1 + 1 + 18 + 1 = 35. A new kind shifts the ranges and may change these numbers.
    EXPECT_EQ (noUndo.size(), 49u);
    EXPECT_EQ (merge.size(), 43u);
    EXPECT_EQ (local.size(), 35u);

    for (std::size_t i = 0; i < actionKindCount; ++i)
    {
        SCOPED_TRACE (i);
        const auto& facts = getActionKindFacts (i);
        // This set names the exceptions, so membership is compared with 0, whereas the two others
        // list the kinds that carry the flag.
        EXPECT_EQ (facts.recordsUndo, noUndo.count (i) == 0);
        EXPECT_EQ (facts.mergeable, merge.count (i) == 1);
        EXPECT_EQ (facts.localOnly, local.count (i) == 1);
    }
}

// A name must match in full and in case. The lookup strips neither a namespace nor the "struct "
// prefix that type names carry on some compilers, so such a name has to be cut down before it is
// looked up.
TEST (ActionKinds, UnknownNamesAndIndicesAreRefused)
{
    for (const char* name : {"", "Action", "setBpmAction", "SetBpmActionX", "VirodadStore::SetBpmAction",
                             "struct VirodadStore::SetBpmAction"})
        EXPECT_FALSE (findActionKindIndex (name).has_value()) << name;

    // Indices end at actionKindCount - 1, so the count itself is the first bad one. Index lookups
    // throw, while the name lookup above returns an empty optional.
    EXPECT_THROW (getActionKindFacts (actionKindCount), std::out_of_range);
    EXPECT_THROW (makeActionUndoInfoForKind (actionKindCount), std::out_of_range);
}

// Reads the clock before and after the call and expects the stamp between the two, both ends
// included, because the three readings may fall in the same millisecond.
TEST (ActionUndoInfo, MakeStampsTheWallClockAndKeepsLabelAndFlags)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto head = makeActionUndoInfo ("Move clip", true, false);
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_EQ (head.label, "Move clip");
    EXPECT_TRUE (head.recordsUndo);
    EXPECT_FALSE (head.mergeable);
    EXPECT_GE (head.timestampMs, before);
    EXPECT_LE (head.timestampMs, after);
}

// The head of a kind is built from the kind's own label and flags, chosen either by type or by
// index. Selecting notes has both the U and the M flag, while Redo, at the last index 200, has
// neither, so the two cases cover both values.
TEST (ActionUndoInfo, FreshHeadOfAKindCarriesItsLabelFlagsAndNow)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto head = makeActionUndoInfoFor<SetContentSelectedNotesAction>();
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_EQ (head.label, "Select notes");
    EXPECT_TRUE (head.recordsUndo);
    EXPECT_TRUE (head.mergeable);
    EXPECT_GE (head.timestampMs, before);
    EXPECT_LE (head.timestampMs, after);

    const auto redo = makeActionUndoInfoForKind (200);
    EXPECT_EQ (redo.label, "Redo");
    EXPECT_FALSE (redo.recordsUndo);
    EXPECT_FALSE (redo.mergeable);
}

// Builds one record of every alternative, heads stamped with distinct times,
// and checks what survives a copy of the variant.
TEST (ActionRecords, EveryAlternativeNamesItselfAndCopiesKeepTheHead)
{
    auto actions = makeOneOfEachKind();
    ASSERT_EQ (actions.size(), catalogue.size());

    for (const auto& row : catalogue)
    {
        SCOPED_TRACE (row.name);
        auto& original = actions[row.index];
        // Stops before the head is written if list order and variant order differ, since the
        // record would then belong to another kind than the row.
        ASSERT_EQ (original.index(), row.index);

        auto head = makeActionUndoInfoForKind (row.index);
        // A stamp that differs for every row, from 1000 at index 0 to 1200 at index 200, so a head
        // taken from the wrong record is noticed; clock times could be equal for many rows.
        head.timestampMs = 1000 + (juce::int64)row.index;
        // getActionUndoInfo returns a reference into the record, so this assignment changes the
        // record itself. With a returned copy, the checks below would see the head from before.
        getActionUndoInfo (original) = head;

        Action copy = original;
        const auto& copied = getActionUndoInfo (copy);

        EXPECT_EQ (getActionTypeName (copy), row.name);
        EXPECT_EQ (isLocalOnlyAction (copy), has (row.flags, 'L'));
        EXPECT_EQ (copied.label, row.label);
        EXPECT_EQ (copied.timestampMs, 1000 + (juce::int64)row.index);
        EXPECT_EQ (copied.recordsUndo, has (row.flags, 'U'));
        EXPECT_EQ (copied.mergeable, has (row.flags, 'M'));
    }
}

TEST (ActionRecords, TypeNameOfBuiltActions)
{
    SetTrackVolumeAction volume;
    volume.trackIndex = 3;
    volume.volume = 0.5f;
    volume.undo = makeActionUndoInfo ("Set track volume", true, true);

    EXPECT_EQ (getActionTypeName (Action{volume}), "SetTrackVolumeAction");
    EXPECT_EQ (getActionTypeName (Action{RedoAction{}}), "RedoAction");
    EXPECT_EQ (getActionTypeName (Action{SetBpmAction{}}), "SetBpmAction");
}

// Makes the construction of a record fail: emplace needs a SetTrackNameAction and asks this
// operator for it, which throws instead of returning.
struct ThrowsOnConversion
{
    operator SetTrackNameAction() const { throw std::runtime_error ("no record"); }
};

// Checks the one state in which a variant holds no record. Such an action has no kind, so the
// queries for name, local-only and head throw std::bad_variant_access, as std::visit does, rather
// than return a default.
TEST (ActionRecords, ValuelessVariantThrowsBadVariantAccess)
{
    Action action{RedoAction{}};
    // emplace destroys the RedoAction it holds before it builds the new record. When the
    // conversion then throws, there is nothing to go back to and the variant is left valueless;
    // the exception itself reaches the caller.
    EXPECT_THROW (action.emplace<SetTrackNameAction> (ThrowsOnConversion{}), std::runtime_error);
    ASSERT_TRUE (action.valueless_by_exception());

    EXPECT_THROW (getActionTypeName (action), std::bad_variant_access);
    EXPECT_THROW (isLocalOnlyAction (action), std::bad_variant_access);
    EXPECT_THROW (getActionUndoInfo (action), std::bad_variant_access);

    // Copies of an empty action are empty too, as with a plain variant.
    Action copied{action};
    EXPECT_TRUE (copied.valueless_by_exception());
    Action assigned{RedoAction{}};
    // Here the target holds a record and the source none, so the assignment has to destroy the
    // record and end up empty too, not keep the old one.
    assigned = std::move (copied);
    EXPECT_TRUE (assigned.valueless_by_exception());

    // Being empty is not final: assigning a record puts the variant back in use.
    assigned = RedoAction{};
    EXPECT_EQ (getActionTypeName (assigned), "RedoAction");
}

// Builds a record with different sorts of content, so a field lost in a copy is noticed: plain
// numbers, a string inside a track snapshot, a vector of clips and the head. The fixed values are
// repeated in expectDuplicate, so the two functions have to change together.
DuplicateTrackAction makeDuplicate (const juce::String& trackName, int clips)
{
    DuplicateTrackAction duplicate;
    duplicate.sourceTrackIndex = 2;
    duplicate.insertIndex = -1;
    duplicate.trackSnapshot.name = trackName;
    duplicate.contentSnapshots.resize ((std::size_t)clips);
    duplicate.newTrackId = 77;
    duplicate.undo = makeActionUndoInfo ("Duplicate track", true, false);
    // Replaces the clock time that the builder just stamped, since the comparison needs a known
    // value.
    duplicate.undo.timestampMs = 4242;
    return duplicate;
}

// Takes the action by const reference and reads it in place, so the object under test is not
// copied on the way. A failed ASSERT here leaves this function and not the test, so the checks
// after the call still run.
void expectDuplicate (const Action& action, const juce::String& trackName, std::size_t clips)
{
    ASSERT_TRUE (std::holds_alternative<DuplicateTrackAction> (action));
    const auto& duplicate = std::get<DuplicateTrackAction> (action);
    EXPECT_EQ (duplicate.sourceTrackIndex, 2);
    EXPECT_EQ (duplicate.insertIndex, -1);
    EXPECT_EQ (duplicate.trackSnapshot.name, trackName);
    EXPECT_EQ (duplicate.contentSnapshots.size(), clips);
    EXPECT_EQ (duplicate.newTrackId, 77);
    EXPECT_EQ (duplicate.undo.label, "Duplicate track");
    EXPECT_EQ (duplicate.undo.timestampMs, 4242);
}

// Copying and moving are written out for the action type; each path must
// carry the whole record, across kinds and onto itself.
TEST (ActionValue, CopiesAndMovesCarryTheWholeRecord)
{
    const Action original{makeDuplicate ("Drums", 2)};

    Action copied{original};
    expectDuplicate (copied, "Drums", 2);

    // Starts as another kind, so the assignment must destroy the RedoAction and construct a
    // DuplicateTrackAction in its place.
    Action assigned{RedoAction{}};
    assigned = original;
    expectDuplicate (assigned, "Drums", 2);
    expectDuplicate (original, "Drums", 2);

    // copied is not read again, because a moved-from record is valid but its contents are not
    // specified.
    Action moved{std::move (copied)};
    expectDuplicate (moved, "Drums", 2);

    Action moveAssigned{SetBpmAction{}};
    moveAssigned = std::move (moved);
    expectDuplicate (moveAssigned, "Drums", 2);

    // A second name for the same object, so source and target of the next two assignments are one.
    // An assignment that cleared the target first would lose the name and clips it is about to
    // read.
    auto& same = moveAssigned;
    moveAssigned = same;
    expectDuplicate (moveAssigned, "Drums", 2);
    moveAssigned = std::move (same);
    expectDuplicate (moveAssigned, "Drums", 2);

    // Same kind as held, with other contents: one clip has to replace two, and nothing of "Drums"
    // may stay behind.
    moveAssigned = makeDuplicate ("Bass", 1);
    expectDuplicate (moveAssigned, "Bass", 1);
}

TEST (ActionValue, RecordsConvertAndVisitLikeAPlainVariant)
{
    // Checked when compiling: 201 kinds, indices 0 to 200. Adding a kind, or moving one across
    // index 32, stops the build here until the numbers are brought in line.
    static_assert (std::variant_size_v<Action> == 201);
    static_assert (std::is_same_v<std::variant_alternative_t<32, Action>, SetTrackVolumeAction>);

    // Default construction takes the first alternative, so an action that was not set is a
    // SetBpmAction.
    Action action;
    EXPECT_EQ (action.index(), 0u);

    SetTrackVolumeAction volume;
    volume.trackIndex = 4;
    volume.volume = 0.25f;
    action = volume;
    EXPECT_EQ (action.index(), actionKindIndex<SetTrackVolumeAction>);
    EXPECT_EQ (std::get<32> (action).trackIndex, 4);

    // The lambda is instantiated for all 201 kinds, so it has to compile for records without a
    // volume field. remove_cvref_t is needed because decltype (record) is a reference type, which
    // would not equal SetTrackVolumeAction.
    const auto visitedVolume = std::visit (
        [] (auto& record)
        {
            // if constexpr drops the branch that does not apply; both branches return float, as
            // std::visit requires one result type.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype (record)>, SetTrackVolumeAction>)
                return record.volume;
            else
                return -1.0f;
        },
        action);
    EXPECT_EQ (visitedVolume, 0.25f);
}

TEST (ActionRecords, ReplaceAutomationRangeHeadIsFilledByConstruction)
{
    const auto before = juce::Time::currentTimeMillis();
    // Nothing fills the head from outside: the record's own defaults do, clock time included, so
    // it is constructed between the two readings.
    const ReplaceAutomationRangeAction action;
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_EQ (action.undo.label, "Write automation");
    EXPECT_TRUE (action.undo.recordsUndo);
    EXPECT_FALSE (action.undo.mergeable);
    EXPECT_GE (action.undo.timestampMs, before);
    EXPECT_LE (action.undo.timestampMs, after);
    EXPECT_TRUE (action.parameterId.isEmpty());
    EXPECT_EQ (action.startBeat, 0.0);
    EXPECT_EQ (action.endBeat, 0.0);
    EXPECT_TRUE (action.points.empty());

    // Every other kind starts with an empty head, to be filled by its builder.
    const SetTrackVolumeAction plain;
    EXPECT_TRUE (plain.undo.label.isEmpty());
    EXPECT_EQ (plain.undo.timestampMs, 0);
}
} // namespace
