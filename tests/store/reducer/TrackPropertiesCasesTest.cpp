/*
 * Runs track, routing, freeze, view-flag and controller-mapping actions through reduce and
 * compares the returned state with the expected one. The tests start from threeTrackProject, at
 * times with fields written by hand to reach a situation directly. Because reduce returns a new
 * state, one starting state can serve several independent actions; where steps build on each
 * other, the result is assigned back to s. A refused action is checked by comparing the whole
 * result with the input, an accepted one by reading the changed fields and often isDirty.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "tests/store/reducer/ClipTestState.h"

#include <gtest/gtest.h>

#include <functional>

namespace VirodadStoreTest
{
namespace
{
// One row of the clamping table: make wraps a number in an action for track 1, and read fetches
// the stored field back as a float, so integer and float properties share one loop.
struct ClampCase
{
    const char* what;
    std::function<Action (float)> make;
    std::function<float (const TrackState&)> read;
    // below and above must lie outside the range and inside strictly within it, as lo and hi are
    // only expected results. For volume, -1 is stored as 0, 1.5 stays 1.5 and 3 becomes 2.
    float below, lo, inside, hi, above;
};

// The default -2 for space and lanes tells the reducer to keep the track's present values. Other
// negatives are not read that way: the height test passes -5 and -3 and gets -1 and 0.
Action setHeight (int index, int height, int space = -2, int lanes = -2)
{
    return SetTrackHeightAction{
        .trackIndex = index, .height = height, .automationSpace = space, .automationLanesInHeight = lanes};
}

// Targets and send levels are parallel lists, so the level at a position belongs to the target at
// the same position. Only track 0 is changed.
AppState routedTo (std::vector<juce::int64> targets, std::vector<float> levels)
{
    auto s = threeTrackProject();
    s.tracks[0].effectOutputBusTargets = std::move (targets);
    s.tracks[0].effectOutputBusSendLevels = std::move (levels);
    return s;
}
} // namespace

TEST (TrackSetters, ValuesAreClampedToTheirRanges)
{
    // clang-format off
    const std::vector<ClampCase> cases{
        {"volume", [] (float v) { return Action{SetTrackVolumeAction{.trackIndex = 1, .volume = v}}; },
         [] (const TrackState& t) { return t.volume; }, -1, 0, 1.5f, 2, 3},
        {"pan", [] (float v) { return Action{SetTrackPanAction{.trackIndex = 1, .pan = v}}; },
         [] (const TrackState& t) { return t.pan; }, -2, -1, 0.25f, 1, 2},
        {"chain gain", [] (float v) { return Action{SetEffectChainOutputGainAction{.trackIndex = 1, .gainDb = v}}; },
         [] (const TrackState& t) { return t.effectChainOutputGainDb; }, -200, -100, -3, 20, 30},
        {"instrument gain", [] (float v) { return Action{SetInstrumentOutputGainAction{.trackIndex = 1, .gainDb = v}}; },
         [] (const TrackState& t) { return t.instrumentOutputGainDb; }, -70, -60, 6, 20, 21},
        {"instrument pan", [] (float v) { return Action{SetInstrumentOutputPanAction{.trackIndex = 1, .pan = v}}; },
         [] (const TrackState& t) { return t.instrumentOutputPan; }, -5, -1, -0.5f, 1, 5},
        {"input gain", [] (float v) { return Action{SetTrackInputGainAction{.trackIndex = 1, .gainDb = v}}; },
         [] (const TrackState& t) { return t.audioInputGainDb; }, -101, -100, 0, 20, 40},
        {"delay", [] (float v) { return Action{SetTrackDelayOffsetAction{.trackIndex = 1, .delayOffsetSamples = (int) v}}; },
         [] (const TrackState& t) { return (float) t.delayOffsetSamples; }, -10, 0, 480, 96000, 200000},
        {"midi offset", [] (float v) { return Action{SetTrackMidiPlaybackOffsetAction{.trackIndex = 1, .offsetMs = (int) v}}; },
         [] (const TrackState& t) { return (float) t.midiPlaybackOffsetMs; }, -900, -500, 12, 500, 900},
    };
    // clang-format on
    const auto s = threeTrackProject();
    for (const auto& c : cases)
    {
        // Names the table row in a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE (c.what);
        for (const auto& [given, stored] : {std::pair{c.below, c.lo}, {c.inside, c.inside}, {c.above, c.hi}})
        {
            // Each value is applied to the untouched s, so neither a stored value nor a dirty flag
            // can carry over from the step before.
            const auto next = reduce (s, c.make (given));
            EXPECT_FLOAT_EQ (c.read (next.tracks[1]), stored);
            EXPECT_TRUE (next.isDirty);
        }
    }
}

// The colour index and the height are stored as given: the views wrap the
// index into the palette and size their rows themselves.
TEST (TrackSetters, ColourIndexAndHeightAreStoredAsGiven)
{
    const auto s = threeTrackProject();
    for (const int value : {-3, 0, 7, 11, 40, 5000})
    {
        SCOPED_TRACE (value);
        const auto coloured = reduce (s, Action{SetTrackColorAction{.trackIndex = 1, .colorIndex = value}});
        EXPECT_EQ (coloured.tracks[1].colorIndex, value);
        EXPECT_TRUE (coloured.isDirty);
        const auto sized = reduce (s, setHeight (1, value));
        EXPECT_EQ (sized.tracks[1].height, value);
        EXPECT_TRUE (sized.isDirty);
    }
}

TEST (TrackSetters, InvalidIndicesLeaveTheStateAlone)
{
    const auto s = threeTrackProject();
    // With three tracks the valid indices are 0 to 2, so -1 and 3 are the nearest values outside
    // on either side.
    for (const int index : {-1, 3})
    {
        EXPECT_EQ (reduce (s, Action{SetTrackVolumeAction{.trackIndex = index, .volume = 1}}), s);
        EXPECT_EQ (reduce (s, Action{SetTrackMuteAction{.trackIndex = index, .mute = true}}), s);
        EXPECT_EQ (reduce (s, Action{SetTrackColorAction{.trackIndex = index, .colorIndex = 2}}), s);
        EXPECT_EQ (reduce (s, Action{AddEffectOutputBusTargetAction{.trackIndex = index, .targetTrackId = 0}}), s);
    }
    // Height is tried only with 3 here, because -1 is a valid index for this action and addresses
    // the master.
    EXPECT_EQ (reduce (s, setHeight (3, 60)), s);
}

TEST (TrackSetters, SurroundNameAndSameValueStillDirty)
{
    const auto s = threeTrackProject();
    // Angles are clamped, not wrapped: azimuth -200 becomes -180, where wrapping would give 160.
    // Elevation 120 becomes 90, width 400 becomes 180 and the LFE send 2 becomes 1.
    auto next = reduce (s, Action{SetTrackSurroundPanAction{1, -200, 120, 400, 2, {}}});
    EXPECT_EQ (next.tracks[1].surroundAzimuthDeg, -180);
    EXPECT_EQ (next.tracks[1].surroundElevationDeg, 90);
    EXPECT_EQ (next.tracks[1].surroundWidthDeg, 180);
    EXPECT_EQ (next.tracks[1].surroundLfeSend, 1);

    // A name of 300 characters is cut to the limit of 256 rather than refused.
    next = reduce (s, Action{SetTrackNameAction{.trackIndex = 0, .name = juce::String::repeatedString ("x", 300)}});
    EXPECT_EQ (next.tracks[0].name.length(), 256);

    // Reduces s and not next, so the dirty flag seen below comes from this action and not from the
    // rename above.
    next = reduce (s, Action{SetTrackMuteAction{.trackIndex = 0, .mute = false}});
    EXPECT_TRUE (next.isDirty);
}

TEST (TrackFreeze, NeedsAFileAndTimingChangesUnfreeze)
{
    auto s = threeTrackProject();
    // Without a freeze file the track can't be frozen, and a freeze result that brings no file is
    // refused as well.
    EXPECT_EQ (reduce (s, Action{SetTrackFrozenAction{.trackIndex = 0, .frozen = true}}), s);
    EXPECT_EQ (reduce (s, Action{ApplyFreezeResultAction{.trackIndex = 0}}), s);

    // Applying a result stores the file and sets the frozen flag in one step, with no separate
    // SetTrackFrozenAction.
    s = reduce (s, Action{ApplyFreezeResultAction{0, "freeze.wav", 48000.0, 12.5, 7, {}}});
    EXPECT_TRUE (s.tracks[0].frozen);
    EXPECT_EQ (s.tracks[0].freezeSignature, 7);

    // Written straight into the state, because sending an offset change through the reducer would
    // unfreeze the track. The action with 20 then matches the stored value and changes nothing,
    // while 21 differs by one millisecond and thaws.
    s.tracks[0].midiPlaybackOffsetMs = 20;
    s.isDirty = false;
    EXPECT_EQ (reduce (s, Action{SetTrackMidiPlaybackOffsetAction{.trackIndex = 0, .offsetMs = 20}}), s);
    EXPECT_FALSE (
        reduce (s, Action{SetTrackMidiPlaybackOffsetAction{.trackIndex = 0, .offsetMs = 21}}).tracks[0].frozen);

    // s is still frozen here, as the result for 21 was not assigned back. Unfreezing keeps the
    // file path in the track.
    const auto thawed = reduce (s, Action{SetTrackFrozenAction{.trackIndex = 0, .frozen = false}});
    EXPECT_FALSE (thawed.tracks[0].frozen);
    EXPECT_EQ (thawed.tracks[0].freezeFilePath, "freeze.wav");
}

TEST (TrackRouting, AddRemoveAndNoOutputFollowTheirRules)
{
    auto s = routedTo ({0}, {1});
    const auto add = [] (juce::int64 id)
    { return Action{AddEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = id}}; };
    // A new target is appended with a send level of 1, which keeps both lists the same length.
    s = reduce (s, add (42));
    EXPECT_EQ (s.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{0, 42}));
    EXPECT_EQ (s.tracks[0].effectOutputBusSendLevels, (std::vector<float>{1, 1}));
    // Target -1 means no output and can't stand beside others: adding it drops 0 and 42, and
    // adding 42 afterwards replaces it.
    s = reduce (s, add (-1));
    EXPECT_EQ (s.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{-1}));
    s = reduce (s, add (42));
    EXPECT_EQ (s.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{42}));
    EXPECT_EQ (s.tracks[0].effectOutputBusSendLevels, (std::vector<float>{1}));
    // Removing the last target doesn't leave the list empty: the track falls back to target 0 at
    // level 1. Removing 42 once more finds nothing and returns the state unchanged.
    s = reduce (s, Action{RemoveEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = 42}});
    EXPECT_EQ (s.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{0}));
    EXPECT_EQ (s.tracks[0].effectOutputBusSendLevels, (std::vector<float>{1}));
    EXPECT_EQ (reduce (s, Action{RemoveEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = 42}}), s);
}

TEST (TrackRouting, LevelsAreSetOnRoutedTargetsOnly)
{
    const auto s = routedTo ({}, {});
    // An empty target list counts as routed to 0, so setting that level writes the entry out, with
    // 1.7 clamped to 1. Target 42 is not routed, and setting its level doesn't add it.
    const auto next = reduce (s, Action{SetEffectOutputBusTargetLevelAction{0, 0, 1.7f, {}}});
    EXPECT_EQ (next.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{0}));
    EXPECT_EQ (next.tracks[0].effectOutputBusSendLevels, (std::vector<float>{1}));
    EXPECT_EQ (reduce (s, Action{SetEffectOutputBusTargetLevelAction{0, 42, 0.5f, {}}}), s);
    const auto half = reduce (next, Action{SetEffectOutputBusTargetLevelAction{0, 0, 0.5f, {}}});
    EXPECT_EQ (half.tracks[0].effectOutputBusSendLevels, (std::vector<float>{0.5f}));
}

TEST (TrackRouting, RoutesNeverLeadBackToTheirOwnTrack)
{
    auto s = threeTrackProject();
    // Routes name tracks by trackId, not by index, so the ids are taken from the state.
    const auto a = s.tracks[0].trackId, b = s.tracks[1].trackId, c = s.tracks[2].trackId;
    EXPECT_EQ (reduce (s, Action{SetEffectOutputBusAction{.trackIndex = 0, .targetTrackId = a}}), s);
    EXPECT_EQ (reduce (s, Action{AddEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = a}}), s);

    s.tracks[1].effectOutputBusTargets = {a}; // B -> A
    EXPECT_EQ (reduce (s, Action{SetEffectOutputBusAction{.trackIndex = 0, .targetTrackId = b}}), s);
    EXPECT_EQ (reduce (s, Action{AddEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = b}}), s);

    // The way back now runs through the second target of B and then through C, so a check that
    // looked only at first targets or only one step ahead would miss it.
    s.tracks[1].effectOutputBusTargets = {0, c}; // B -> C -> A
    s.tracks[2].effectOutputBusTargets = {a};
    EXPECT_EQ (reduce (s, Action{AddEffectOutputBusTargetAction{.trackIndex = 0, .targetTrackId = b}}), s);

    s.tracks[2].effectOutputBusTargets = {0}; // no way back: allowed
    // Set replaces the whole target list, whereas Add appends to it.
    const auto next = reduce (s, Action{SetEffectOutputBusAction{.trackIndex = 0, .targetTrackId = b}});
    EXPECT_EQ (next.tracks[0].effectOutputBusTargets, (std::vector<juce::int64>{b}));
}

TEST (TrackViewFlags, BulkFlagsLeaveTheDirtyFlagAlone)
{
    auto s = threeTrackProject();
    // The two slots differ in isInternal, which decides whether collapsing sets internalCollapsed
    // or vstCollapsed.
    EffectSlotState internal, hosted;
    internal.isInternal = true;
    s.project.masterEffects = {internal, hosted};
    s.tracks[1].effects = {internal, hosted};
    s.tracks[1].midiEffects.resize (1);

    auto next = reduce (s, Action{SetAllTracksCollapsedAction{.collapsed = true}});
    EXPECT_FALSE (next.isDirty);
    EXPECT_TRUE (next.allTracksCollapsed());
    EXPECT_TRUE (next.project.masterCollapsed);
    // The same kind of change on a single track does mark the project dirty, unlike the bulk
    // action above.
    EXPECT_TRUE (reduce (s, Action{SetTrackCollapsedAction{.trackIndex = 0, .collapsed = true}}).isDirty);

    next = reduce (s, Action{SetAllMixerChannelsCollapsedAction{.collapsed = true}});
    EXPECT_FALSE (next.isDirty);
    EXPECT_TRUE (next.project.masterMixerCollapsed);
    EXPECT_FALSE (reduce (s, Action{SetMasterBusColorAction{.color = "ff0000"}}).isDirty);
    EXPECT_TRUE (reduce (s, Action{SetMasterCollapsedAction{.collapsed = false}}).isDirty);

    // For the master chain the bulk action leaves isDirty alone; for a track, further down, it
    // sets it and collapses the MIDI effects too.
    next = reduce (s, Action{SetAllEffectsCollapsedAction{.isMaster = true, .collapsed = true}});
    EXPECT_FALSE (next.isDirty);
    EXPECT_TRUE (next.project.masterEffects[0].internalCollapsed);
    EXPECT_FALSE (next.project.masterEffects[0].vstCollapsed);
    EXPECT_TRUE (next.project.masterEffects[1].vstCollapsed);

    next = reduce (s, Action{SetAllEffectsCollapsedAction{.trackIndex = 1, .isMaster = false, .collapsed = true}});
    EXPECT_TRUE (next.isDirty);
    EXPECT_TRUE (next.tracks[1].effects[0].internalCollapsed);
    EXPECT_TRUE (next.tracks[1].effects[1].vstCollapsed);
    EXPECT_TRUE (next.tracks[1].midiEffects[0].collapsed);
}

TEST (TrackHeight, MasterAndAutomationMembers)
{
    const auto s = threeTrackProject();
    // Index -1 selects the master height, which is stored unclamped like a track height and leaves
    // the tracks untouched.
    auto next = reduce (s, setHeight (-1, 80));
    EXPECT_EQ (next.project.masterHeight, 80);
    EXPECT_EQ (next.tracks, s.tracks);
    EXPECT_EQ (reduce (s, setHeight (-1, 1000)).project.masterHeight, 1000);

    next = reduce (s, setHeight (2, 60));
    EXPECT_EQ (next.tracks[2].height, 60);
    EXPECT_EQ (next.tracks[2].automationSpace, s.tracks[2].automationSpace);
    EXPECT_EQ (next.tracks[2].automationLanesInHeight, s.tracks[2].automationLanesInHeight);

    next = reduce (s, setHeight (2, 60, -5, -3));
    EXPECT_EQ (next.tracks[2].automationSpace, -1);
    EXPECT_EQ (next.tracks[2].automationLanesInHeight, 0);
}

TEST (ControlMapping, SetReplaceAndRemove)
{
    auto s = threeTrackProject();
    // An action without links is a removal, so for a control that has no mapping it changes
    // nothing.
    EXPECT_EQ (reduce (s, Action{SetControlMappingAction{.targetControlId = "master/volume"}}), s);
    EXPECT_EQ (reduce (s, Action{SetControlMappingAction{.targetControlId = "", .links = {ControllerLink{}}}}), s);

    ControllerLink link;
    link.ccNumber = 7;
    s = reduce (s, Action{SetControlMappingAction{.targetControlId = "master/volume", .links = {link}}});
    // The same link may serve two controls; the second mapping doesn't take it from the first.
    s = reduce (s, Action{SetControlMappingAction{.targetControlId = "master/pan", .links = {link}}});
    // ASSERT stops the test here on a wrong size, before the indexing below could read past the
    // end.
    ASSERT_EQ (s.controllerMappings.size(), 2u);
    link.ccNumber = 8;
    // Replacing keeps the mapping's position, so it is still at index 0, and two equal links are
    // both kept.
    s = reduce (s, Action{SetControlMappingAction{.targetControlId = "master/volume", .links = {link, link}}});
    ASSERT_EQ (s.controllerMappings.size(), 2u);
    EXPECT_EQ (s.controllerMappings[0].links.size(), 2u);

    s = reduce (s, Action{SetControlMappingAction{.targetControlId = "master/volume"}});
    ASSERT_EQ (s.controllerMappings.size(), 1u);
    EXPECT_EQ (s.controllerMappings[0].targetControlId, "master/pan");
    EXPECT_TRUE (s.isDirty);
}
} // namespace VirodadStoreTest
