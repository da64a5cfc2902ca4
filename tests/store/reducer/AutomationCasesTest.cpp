/*
 * Runs automation actions through reduce and checks the state that comes back. Each test starts
 * from projectWithLanes, which puts a literal point list into a shared list inside the track's
 * first lane, and reads the result back through volumePoints, beats or the lane itself. Actions
 * that must do nothing go through expectUnchanged, which needs a clean starting state because it
 * also demands a clean result. The tests never expect the input to change, so one state can serve
 * several reduce calls in a row.
 */
#include "store/Reducer.h"
#include "store/StoreTestActions.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// Curve and shape default to zero, which makes a plain point. Merging, simplifying and quantizing
// treat plain points differently from shaped ones, so a test that passes a third or fourth
// argument does so on purpose.
AutomationPointState point (double beat, float value, float curve = 0.0f, int shape = 0)
{
    return {beat, value, curve, shape};
}

// The list is taken by value and moved into the shared holder, so a braced list can be passed
// directly and no other lane shares it at first.
AutomationLaneState lane (const juce::String& id, AutomationPointList points, bool enabled = true)
{
    AutomationLaneState l;
    l.parameterId = id;
    l.points = makeSharedAutomationPoints (std::move (points));
    l.enabled = enabled;
    return l;
}

// One track with a "volume" lane; the master has a "pan" lane. Clean.
AppState projectWithLanes (AutomationPointList volumePoints)
{
    auto state = makeDefaultAppState (1);
    state.tracks[0].automationLanes.push_back (lane ("volume", std::move (volumePoints)));
    state.project.masterAutomationLanes.push_back (lane ("pan", {point (1.0, 0.5)}));
    // Cleared last, so that a dirty flag seen after reduce can only come from the action under
    // test.
    state.isDirty = false;
    return state;
}

// Reads lane 0 by position without checking its id, so it fits only states whose first track lane
// is the one under test. The reference leads into a list held by the state, so keep that state in
// a named variable while using it.
const AutomationPointList& volumePoints (const AppState& state)
{
    return *state.tracks[0].automationLanes[0].points;
}

// Keeps the list order, so comparing the result with an expected vector checks the sorting as well
// as the positions. The comparison is exact: a beat that was nudged even slightly would fail.
std::vector<double> beats (const AutomationPointList& points)
{
    std::vector<double> out;
    for (const auto& p : points)
        out.push_back (p.beatPosition);
    return out;
}

void expectUnchanged (const AppState& before, const Action& action)
{
    // Several tests call this helper many times in a row; the action name in the trace tells which
    // call failed.
    SCOPED_TRACE (getActionTypeName (action));
    const auto next = reduce (before, action);
    EXPECT_TRUE (next == before);
    EXPECT_FALSE (next.isDirty);
}

// Index -1 is a real address for point edits, while -2 and 1 lie outside the range, since the
// project has one track at index 0. The two visibility actions do not accept -1 and leave the
// state alone, although the master does have a "pan" lane.
TEST (AutomationCases, TrackIndexMinusOneAddressesTheMasterLanes)
{
    const auto state = projectWithLanes ({});
    const auto next = reduce (
        state, AddAutomationPointAction{.trackIndex = -1, .parameterId = "pan", .beatPosition = 2.0, .value = 0.25f});
    EXPECT_EQ (beats (*next.project.masterAutomationLanes[0].points), (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE (next.isDirty);

    expectUnchanged (state, AddAutomationPointAction{.trackIndex = -2, .parameterId = "pan"});
    expectUnchanged (state, AddAutomationPointAction{.trackIndex = 1, .parameterId = "pan"});
    expectUnchanged (state, SetAutomationVisibleAction{.trackIndex = -1, .visible = true});
    expectUnchanged (state, SetVisibleAutomationParamAction{.trackIndex = -1, .parameterId = "pan"});
}

// A new point takes the place of an existing one only when the two are less than about 0.001 beats
// apart. At 4.0005 the point at 4.0 is replaced and one remains; at 4.001 both stay.
TEST (AutomationCases, AddingReplacesOnlyCoLocatedPoints)
{
    const auto state = projectWithLanes ({point (4.0, 0.2f)});

    const auto replaced = reduce (
        state,
        AddAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .beatPosition = 4.0005, .value = 0.9f});
    ASSERT_EQ (volumePoints (replaced).size(), 1u);
    EXPECT_FLOAT_EQ (volumePoints (replaced)[0].value, 0.9f);

    const auto both = reduce (
        state,
        AddAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .beatPosition = 4.001, .value = 1.5f});
    EXPECT_EQ (beats (volumePoints (both)), (std::vector<double>{4.0, 4.001}));
    // The value 1.5 is limited to 1.0 on the way in.
    EXPECT_FLOAT_EQ (volumePoints (both)[1].value, 1.0f);

    // The beat is clamped after co-located points were judged at -2.
    const auto atZero = reduce (
        projectWithLanes ({point (0.0, 0.3f)}),
        AddAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .beatPosition = -2.0, .value = 0.7f});
    // Judged at -2, the new point is two beats from the one at 0, so nothing is replaced. Its beat
    // then becomes 0 and both points share that position, the older one first.
    ASSERT_EQ (volumePoints (atZero).size(), 2u);
    EXPECT_FLOAT_EQ (volumePoints (atZero)[0].value, 0.3f);
    EXPECT_FLOAT_EQ (volumePoints (atZero)[1].value, 0.7f);
}

// The new lane goes after the existing ones and starts enabled, holding just the added point. The
// index 1 used below depends on that order.
TEST (AutomationCases, AddingToAMissingLaneCreatesIt)
{
    const auto state = projectWithLanes ({});
    const auto next = reduce (
        state, AddAutomationPointAction{.trackIndex = 0, .parameterId = "cutoff", .beatPosition = 1.0, .value = 0.5f});
    ASSERT_EQ (next.tracks[0].automationLanes.size(), 2u);
    const auto& created = next.tracks[0].automationLanes[1];
    EXPECT_EQ (created.parameterId, "cutoff");
    EXPECT_TRUE (created.enabled);
    EXPECT_EQ (created.points->size(), 1u);
}

// States share point lists through pointers, so an edit has to build a new list for the lane it
// changes. Writing into the shared list would alter the older state as well.
TEST (AutomationCases, EditsNeverTouchTheInputsPointsOrOtherLanes)
{
    const auto state = projectWithLanes ({point (1.0, 0.1f), point (2.0, 0.2f)});
    // A copy of the values, not of the pointer: comparing the list with itself would pass even if
    // it had been edited in place.
    const auto before = *state.tracks[0].automationLanes[0].points;

    const auto next = reduce (
        state,
        MoveAutomationPointAction{
            .trackIndex = 0, .parameterId = "volume", .pointIndex = 0, .newBeatPosition = 3.0, .newValue = 0.5f});
    EXPECT_TRUE (*state.tracks[0].automationLanes[0].points == before);
    // Compares the pointers, not the contents, to show that the edited lane got a list of its own.
    EXPECT_NE (next.tracks[0].automationLanes[0].points, state.tracks[0].automationLanes[0].points);
    // The untouched master lane still shares its list.
    EXPECT_EQ (next.project.masterAutomationLanes[0].points, state.project.masterAutomationLanes[0].points);
}

// The moved point goes from beat 1 to beat 5 and so from index 0 to index 2, which means an index
// held from before the move no longer names it. Its curve and shape travel with it, and the value
// 2.0 is limited to 1.0.
TEST (AutomationCases, MovingPastNeighboursReSorts)
{
    const auto state = projectWithLanes ({point (1.0, 0.1f, 0.5f, 1), point (2.0, 0.2f), point (3.0, 0.3f)});
    const auto next = reduce (
        state,
        MoveAutomationPointAction{
            .trackIndex = 0, .parameterId = "volume", .pointIndex = 0, .newBeatPosition = 5.0, .newValue = 2.0f});
    const auto& points = volumePoints (next);
    EXPECT_EQ (beats (points), (std::vector<double>{2.0, 3.0, 5.0}));
    EXPECT_FLOAT_EQ (points[2].value, 1.0f);
    EXPECT_FLOAT_EQ (points[2].curve, 0.5f);
    EXPECT_EQ (points[2].shape, 1);

    // Index 3 equals the number of points and is one past the end. In the next call "Volume" does
    // not match "volume", because ids are compared with case, and moving does not create a missing
    // lane.
    expectUnchanged (state, MoveAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .pointIndex = 3});
    expectUnchanged (state, MoveAutomationPointAction{.trackIndex = 0, .parameterId = "Volume", .pointIndex = 0});
}

// Curves are held to -1..1 and shapes to 0..2. The three rows go below both ranges, stay inside
// them and go above them: -3.0 becomes -1.0, 0.4 stays, and shape 7 becomes 2.
TEST (AutomationCases, CurveAndShapeAreClamped)
{
    const auto state = projectWithLanes ({point (1.0, 0.1f)});
    struct Case
    {
        float curve;
        int shape;
        float expectedCurve;
        int expectedShape;
    };
    for (const auto& c : {Case{-3.0f, -1, -1.0f, 0}, Case{0.4f, 1, 0.4f, 1}, Case{2.0f, 7, 1.0f, 2}})
    {
        auto next = reduce (state, SetAutomationPointCurveAction{
                                       .trackIndex = 0, .parameterId = "volume", .pointIndex = 0, .curve = c.curve});
        // Works on the result of the curve edit, so the checks below also show that setting the
        // shape leaves the curve as it was.
        next = reduce (next, SetAutomationPointShapeAction{
                                 .trackIndex = 0, .parameterId = "volume", .pointIndex = 0, .shape = c.shape});
        EXPECT_FLOAT_EQ (volumePoints (next)[0].curve, c.expectedCurve);
        EXPECT_EQ (volumePoints (next)[0].shape, c.expectedShape);
        EXPECT_TRUE (next.isDirty);
    }
    // An index of -1 is refused here; only deletion gives it a meaning.
    expectUnchanged (state, SetAutomationPointCurveAction{
                                .trackIndex = 0, .parameterId = "volume", .pointIndex = -1, .curve = 1.0f});
}

// The bounds are passed on as given, so a test can also build a range whose end lies before its
// start.
ReplaceAutomationRangeAction writeRange (double start, double end, std::vector<AutomationPointState> points,
                                         const juce::String& id = "volume")
{
    ReplaceAutomationRangeAction a;
    a.trackIndex = 0;
    a.parameterId = id;
    a.startBeat = start;
    a.endBeat = end;
    a.points = std::move (points);
    return a;
}

// Both ends belong to the range: with 4..8 the points at 4, 6 and 8 go, while 3 and 9 stay. The
// new points are given as 7 then 5 and come out sorted, with value, curve and shape limited as in
// the single-point edits.
TEST (AutomationCases, WritingReplacesTheClosedRange)
{
    const auto state = projectWithLanes (
        {point (3.0, 0.1f), point (4.0, 0.2f), point (6.0, 0.3f), point (8.0, 0.4f), point (9.0, 0.5f)});
    const auto next = reduce (state, writeRange (4.0, 8.0, {point (7.0, 1.5f, -4.0f, 9), point (5.0, 0.5f)}));
    const auto& points = volumePoints (next);
    EXPECT_EQ (beats (points), (std::vector<double>{3.0, 5.0, 7.0, 9.0}));
    EXPECT_FLOAT_EQ (points[2].value, 1.0f);
    EXPECT_FLOAT_EQ (points[2].curve, -1.0f);
    EXPECT_EQ (points[2].shape, 2);
    EXPECT_TRUE (next.isDirty);

    // A reversed range is refused before any lane is created. The id names no existing lane, so a
    // lane added by mistake would make the states differ.
    expectUnchanged (state, writeRange (8.0, 4.0, {point (5.0, 0.5f)}, "created?"));
}

// Even an empty write to a missing lane adds that lane and marks the project dirty. The "pan" lane
// of the master does not count, since lanes are looked up on the addressed track only.
TEST (AutomationCases, WritingOverAMissingLaneCreatesIt)
{
    const auto next = reduce (projectWithLanes ({}), writeRange (0.0, 1.0, {}, "pan"));
    ASSERT_EQ (next.tracks[0].automationLanes.size(), 2u);
    EXPECT_EQ (next.tracks[0].automationLanes[1].parameterId, "pan");
    EXPECT_TRUE (next.isDirty);
}

// A valid index decides alone and the beat is ignored: index 0 removes the point at 1.0 although
// the action says 2.0. With index -1 the nearest point within a small tolerance is removed.
TEST (AutomationCases, DeletingByIndexOrNearestBeat)
{
    const auto state = projectWithLanes ({point (1.0, 0.1f), point (2.0, 0.2f), point (2.0008, 0.3f)});

    const auto byIndex = reduce (
        state,
        DeleteAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .beatPosition = 2.0, .pointIndex = 0});
    EXPECT_EQ (beats (volumePoints (byIndex)), (std::vector<double>{2.0, 2.0008}));

    // Both later points are within reach of 2.0005. The one at 2.0008 is 0.0003 away and the one
    // at 2.0 is 0.0005 away, so 2.0008 goes; taking the first match would remove the wrong one.
    const auto nearest =
        reduce (state, DeleteAutomationPointAction{
                           .trackIndex = 0, .parameterId = "volume", .beatPosition = 2.0005, .pointIndex = -1});
    EXPECT_EQ (beats (volumePoints (nearest)), (std::vector<double>{1.0, 2.0}));

    const auto near =
        reduce (state, DeleteAutomationPointAction{
                           .trackIndex = 0, .parameterId = "volume", .beatPosition = 1.0005, .pointIndex = -1});
    EXPECT_EQ (beats (volumePoints (near)), (std::vector<double>{2.0, 2.0008}));
    EXPECT_TRUE (near.isDirty);

    // The nearest point is 0.002 beats away, which is too far, so nothing is deleted.
    expectUnchanged (state, DeleteAutomationPointAction{
                                .trackIndex = 0, .parameterId = "volume", .beatPosition = 1.002, .pointIndex = -1});
    expectUnchanged (projectWithLanes ({}),
                     DeleteAutomationPointAction{.trackIndex = 0, .parameterId = "volume", .pointIndex = -1});
}

// A point goes only if it is plain and matches the kept point in both beat and value, within a
// small tolerance. Of the five, index 0 is an exact copy and index 2 is off by just 0.0005 in
// each, so both go. Index 1 stays for its curve, index 3 for its value of 0.6, and index 4 is the
// kept one.
TEST (AutomationCases, MergingRemovesOnlyPlainDuplicatesOfTheKeptPoint)
{
    const auto state = projectWithLanes (
        {point (2.0, 0.5f), point (2.0, 0.5f, 0.3f), point (2.0005, 0.5005f), point (2.0, 0.6f), point (2.0, 0.5f)});
    const auto next =
        reduce (state, CollapseColocatedAutomationPointsAction{
                           .trackIndex = 0, .parameterId = "volume", .beatPosition = 2.0, .keepPointIndex = 4});
    const auto& points = volumePoints (next);
    ASSERT_EQ (points.size(), 3u);
    EXPECT_FLOAT_EQ (points[0].curve, 0.3f);
    EXPECT_FLOAT_EQ (points[1].value, 0.6f);
    EXPECT_FLOAT_EQ (points[2].value, 0.5f);
    EXPECT_TRUE (next.isDirty);

    expectUnchanged (state, CollapseColocatedAutomationPointsAction{
                                .trackIndex = 0, .parameterId = "volume", .beatPosition = 2.0, .keepPointIndex = 5});
    // Two points at one beat with different values form a vertical jump in the curve, which must
    // survive; with nothing removed, the state stays clean.
    expectUnchanged (projectWithLanes ({point (2.0, 0.5f), point (2.0, 0.9f)}),
                     CollapseColocatedAutomationPointsAction{
                         .trackIndex = 0, .parameterId = "volume", .beatPosition = 2.0, .keepPointIndex = 0});
}

TEST (AutomationCases, SimplifyThinsStraightRuns)
{
    // The values rise by exactly 0.25 per beat, so the inner points lie on the line between the
    // ends and can go even with a tolerance of zero.
    const auto state = projectWithLanes (
        {point (0.0, 0.0f), point (1.0, 0.25f), point (2.0, 0.5f), point (3.0, 0.75f), point (4.0, 1.0f)});
    const auto next =
        reduce (state, SimplifyAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .epsilon = 0.0});
    EXPECT_EQ (beats (volumePoints (next)), (std::vector<double>{0.0, 4.0}));
    EXPECT_TRUE (next.isDirty);

    // Both inner points carry a curve or a shape, and such points are not thinned out, however
    // close to the line they are.
    const auto shapes = reduce (
        projectWithLanes ({point (0.0, 0.0f), point (1.0, 0.5f, 0.2f), point (2.0, 0.5f, 0.0f, 2), point (3.0, 0.6f)}),
        SimplifyAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .epsilon = 0.01});
    ASSERT_EQ (volumePoints (shapes).size(), 4u);
    EXPECT_EQ (volumePoints (shapes)[2].shape, 2);

    // Two points are only the ends of the lane, so there is nothing to remove.
    expectUnchanged (projectWithLanes ({point (0.0, 0.0f), point (1.0, 1.0f)}),
                     SimplifyAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .epsilon = 0.01});
    expectUnchanged (
        projectWithLanes ({point (0.0, 0.0f), point (1.0, 0.5f, 0.5f), point (2.0, 0.0f, 0.0f, 1), point (3.0, 1.0f)}),
        SimplifyAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .epsilon = 0.01});
}

// When a pass removes nothing, the tolerance is doubled and the lane is tried again. Here 0.01,
// 0.02, 0.04 and 0.08 are all below the bump of 0.1, and 0.16 is the first to remove it.
TEST (AutomationCases, SimplifyEscalatesUntilSomethingGoes)
{
    // A bump of 0.1: kept at 0.01, removed once the tolerance has doubled past it.
    const auto state = projectWithLanes ({point (0.0, 0.0f), point (1.0, 0.1f), point (2.0, 0.0f)});
    const auto next =
        reduce (state, SimplifyAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .epsilon = 0.01});
    EXPECT_EQ (beats (volumePoints (next)), (std::vector<double>{0.0, 2.0}));
}

// Snapping can bring several points to one beat, and then one of them has to win. With a grid of
// 1.0, both 0.9 and 1.1 land on 1.0: the later one wins between plain points, but a curved point
// is not displaced by a plain one after it.
TEST (AutomationCases, QuantizeSnapsAndMerges)
{
    struct Case
    {
        const char* name;
        AutomationPointList points;
        AutomationPointList expected;
    };
    const std::vector<Case> cases{
        {"later point wins", {point (0.9, 0.1f), point (1.1, 0.2f)}, {point (1.0, 0.2f)}},
        {"shaped survives a later plain point",
         {point (0.9, 0.1f, 0.5f), point (1.1, 0.2f)},
         {point (1.0, 0.1f, 0.5f)}},
        {"negative snaps to zero", {point (-0.4, 0.3f), point (2.6, 0.4f)}, {point (0.0, 0.3f), point (3.0, 0.4f)}},
        {"halves away from zero", {point (0.5, 0.3f)}, {point (1.0, 0.3f)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto next =
            reduce (projectWithLanes (c.points),
                    QuantizeAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .snapBeats = 1.0});
        EXPECT_TRUE (volumePoints (next) == c.expected);
        EXPECT_TRUE (next.isDirty);
    }

    // The last point is 0.00005 beats off the grid of 0.25, which counts as being on it, so the
    // lane is neither changed nor marked dirty. A grid of 0.0 and a lane without points are no-ops
    // too.
    const auto onGrid = projectWithLanes ({point (0.0, 0.1f), point (0.25, 0.2f), point (1.00005, 0.3f)});
    expectUnchanged (onGrid, QuantizeAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .snapBeats = 0.25});
    expectUnchanged (onGrid, QuantizeAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .snapBeats = 0.0});
    expectUnchanged (projectWithLanes ({}),
                     QuantizeAutomationLaneAction{.trackIndex = 0, .parameterId = "volume", .snapBeats = 1.0});
}

TEST (AutomationCases, VisibilityCasesAlwaysMarkTheTrack)
{
    const auto state = projectWithLanes ({});
    const auto visible = reduce (state, SetAutomationVisibleAction{.trackIndex = 0, .visible = false});
    EXPECT_TRUE (visible.isDirty);

    // The track has no "pan" lane, yet the id is stored: choosing the visible parameter does not
    // require a lane for it.
    const auto param = reduce (state, SetVisibleAutomationParamAction{.trackIndex = 0, .parameterId = "pan"});
    EXPECT_EQ (param.tracks[0].visibleAutomationParam, "pan");
    EXPECT_TRUE (param.isDirty);
}

TEST (AutomationCases, ClearingKeepsTheLane)
{
    auto state = projectWithLanes ({point (1.0, 0.1f)});
    // Disabled first, to show that clearing empties the points and leaves the enabled flag alone.
    state.tracks[0].automationLanes[0].enabled = false;

    const auto next = reduce (state, ClearAutomationLaneAction{.trackIndex = 0, .parameterId = "volume"});
    ASSERT_EQ (next.tracks[0].automationLanes.size(), 1u);
    EXPECT_TRUE (volumePoints (next).empty());
    EXPECT_FALSE (next.tracks[0].automationLanes[0].enabled);
    EXPECT_TRUE (next.isDirty);

    // Clearing a lane that is already empty still marks the project dirty. The flag is reset by
    // hand, because otherwise the first clear would hide the effect of the second.
    auto clean = next;
    clean.isDirty = false;
    EXPECT_TRUE (reduce (clean, ClearAutomationLaneAction{.trackIndex = 0, .parameterId = "volume"}).isDirty);
    expectUnchanged (state, ClearAutomationLaneAction{.trackIndex = 0, .parameterId = "pan"});
}

// A missing lane is treated as having nothing to disable, so only enabling adds one, and it starts
// without points. Disabling an existing lane works as usual.
TEST (AutomationCases, EnablingCreatesAMissingLaneAndDisablingDoesNot)
{
    const auto state = projectWithLanes ({});
    expectUnchanged (state, SetAutomationLaneEnabledAction{.trackIndex = 0, .parameterId = "pan", .enabled = false});

    const auto created =
        reduce (state, SetAutomationLaneEnabledAction{.trackIndex = 0, .parameterId = "pan", .enabled = true});
    ASSERT_EQ (created.tracks[0].automationLanes.size(), 2u);
    EXPECT_EQ (created.tracks[0].automationLanes[1].parameterId, "pan");
    EXPECT_TRUE (created.tracks[0].automationLanes[1].points->empty());

    const auto disabled =
        reduce (state, SetAutomationLaneEnabledAction{.trackIndex = 0, .parameterId = "volume", .enabled = false});
    EXPECT_FALSE (disabled.tracks[0].automationLanes[0].enabled);
    EXPECT_TRUE (disabled.isDirty);
}

TEST (AutomationCases, RenamingMovesOrMergesTheLane)
{
    auto state = projectWithLanes ({point (1.0, 0.1f)});

    const auto renamed = reduce (
        state, RenameAutomationLaneAction{.trackIndex = 0, .oldParameterId = "volume", .newParameterId = "gain"});
    EXPECT_EQ (renamed.tracks[0].automationLanes[0].parameterId, "gain");
    EXPECT_TRUE (renamed.isDirty);

    // The track now holds "volume" at 1.0 (disabled), "pan" at 5.0, a second "volume" at 7.0, and
    // "cutoff". After the rename to "pan", the first "volume" survives under the new id with its
    // own points and flag, while the old "pan" and the second "volume" are dropped.
    state.tracks[0].automationLanes[0].enabled = false;
    state.tracks[0].automationLanes.push_back (lane ("pan", {point (5.0, 0.9f)}));
    state.tracks[0].automationLanes.push_back (lane ("volume", {point (7.0, 0.9f)}));
    state.tracks[0].automationLanes.push_back (lane ("cutoff", {}));

    const auto merged = reduce (
        state, RenameAutomationLaneAction{.trackIndex = 0, .oldParameterId = "volume", .newParameterId = "pan"});
    const auto& lanes = merged.tracks[0].automationLanes;
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].parameterId, "pan");
    EXPECT_EQ (beats (*lanes[0].points), (std::vector<double>{1.0}));
    EXPECT_FALSE (lanes[0].enabled);
    EXPECT_EQ (lanes[1].parameterId, "cutoff");

    // Renaming a lane to its own id changes nothing, so the duplicate "volume" lane stays as well.
    // In the next call the source lane is missing, and the existing "pan" must not be dropped for
    // it.
    expectUnchanged (
        state, RenameAutomationLaneAction{.trackIndex = 0, .oldParameterId = "volume", .newParameterId = "volume"});
    expectUnchanged (state,
                     RenameAutomationLaneAction{.trackIndex = 0, .oldParameterId = "missing", .newParameterId = "pan"});
}

// An id is resolved to the first lane that carries it. The second lane keeps the very same shared
// list, which the pointer comparison at the end shows.
TEST (AutomationCases, LaterLanesOfTheSameIdAreNotTouched)
{
    auto state = projectWithLanes ({point (1.0, 0.1f)});
    state.tracks[0].automationLanes.push_back (lane ("volume", {point (2.0, 0.2f)}));

    const auto next = reduce (state, ClearAutomationLaneAction{.trackIndex = 0, .parameterId = "volume"});
    EXPECT_TRUE (next.tracks[0].automationLanes[0].points->empty());
    EXPECT_EQ (next.tracks[0].automationLanes[1].points, state.tracks[0].automationLanes[1].points);
}
} // namespace
