/*
 * Applies automation actions to the application state and returns the resulting state, leaving the
 * input untouched. The dispatcher at the end picks a handler by action type. Most handlers pass a
 * lambda to editLane, which finds the lane, lets the lambda change a copy of it and builds a new
 * dirty state only when the lambda reports a change. Lane points are shared between states, so a
 * handler must detach them or install a new list before writing. Handlers that add or move points
 * sort them by beat again, as indexes in later actions refer to that order.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"

#include "Common/AutomationLane.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace VirodadStore
{
namespace
{
using LaneList = std::vector<AutomationLaneState>;

constexpr int masterLanes = -1;
// Points closer than this count as lying on the same beat when adding, deleting, collapsing and
// quantizing. The comparisons are strict, so a distance of exactly this much keeps them apart.
constexpr double colocatedBeats = 0.001;
constexpr float sameValue = 0.001f;
constexpr double movedBeats = 0.0001;

// The lanes an action addresses: the master bus's for -1, else a track's; null for any other index.
const LaneList* laneListOf (const AppState& state, int trackIndex)
{
    if (trackIndex == masterLanes)
        return &state.project.masterAutomationLanes;
    if (isValidTrackIndex (state, trackIndex))
        return &state.tracks[(std::size_t)trackIndex].automationLanes;
    return nullptr;
}

// Does not check the index. Call it only after laneListOf has returned a list for the same index,
// as editLane and renameLane do.
LaneList& laneListIn (AppState& state, int trackIndex)
{
    return trackIndex == masterLanes ? state.project.masterAutomationLanes
                                     : state.tracks[(std::size_t)trackIndex].automationLanes;
}

// Returns the first match, or -1 when no lane has the id.
int findLane (const LaneList& lanes, const juce::String& parameterId)
{
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].parameterId == parameterId)
            return (int)i;
    return -1;
}

// The exact comparison with zero works because addPoint stores exactly 0.0f; any other curve,
// however small, counts as shaped.
bool isPlain (const AutomationPointState& p)
{
    return p.curve == 0.0f && p.shape == AutomationPointState::normalShape;
}

// Stable, so points on equal beats keep the order they had in the list. That order decides which
// one wins in quantizeLane and on which side of a jump a point stands.
void sortByBeat (AutomationPointList& points)
{
    std::stable_sort (points.begin(), points.end(),
                      [] (const AutomationPointState& a, const AutomationPointState& b)
                      { return a.beatPosition < b.beatPosition; });
}

// Brings a point from an action into the range the lanes use. Beat -1 with value 1.5 and shape 7
// becomes beat 0, value 1 and shape 2.
AutomationPointState normalisedPoint (const AutomationPointState& p)
{
    AutomationPointState out;
    out.beatPosition = std::max (p.beatPosition, 0.0);
    out.value = clampToRange (p.value, 0.0f, 1.0f);
    out.curve = clampToRange (p.curve, -1.0f, 1.0f);
    out.shape = clampToRange (p.shape, 0, 2);
    return out;
}

enum class MissingLane
{
    leaveUnchanged,
    create
};

// Edits one lane, found by parameter id (or appended when asked to create it),
// on the side and installs it in a copy of the state marked dirty. The edit
// returns false when it changed nothing; the state is then returned as it was.
// The edited lane still shares its points with the input until the edit
// detaches them, so an edit that changes nothing copies no points.
template <typename Edit>
AppState editLane (const AppState& state, int trackIndex, const juce::String& parameterId, MissingLane missing,
                   Edit edit)
{
    // Null covers every index that is neither the master's nor a track's, so the lambdas never run
    // for a bad index.
    const auto* lanes = laneListOf (state, trackIndex);
    if (lanes == nullptr)
        return state;

    const int laneIndex = findLane (*lanes, parameterId);
    if (laneIndex < 0 && missing == MissingLane::leaveUnchanged)
        return state;

    // Work on a copy of the lane, or on a new one that is not yet in any list. If the edit then
    // refuses, the new lane is simply dropped and no empty lane stays behind.
    AutomationLaneState lane;
    if (laneIndex >= 0)
        lane = (*lanes)[(std::size_t)laneIndex];
    else
        lane.parameterId = parameterId;

    if (!edit (lane))
        return state;

    // The state is copied only after the edit has succeeded. The copy has the same lanes in the
    // same order, so laneIndex is still right for its list.
    auto next = state;
    auto& list = laneListIn (next, trackIndex);
    if (laneIndex >= 0)
        list[(std::size_t)laneIndex] = std::move (lane);
    else
        list.push_back (std::move (lane));
    next.isDirty = true;
    return next;
}

// Guards indexes that come with an action, which may be negative or refer to a lane that has since
// lost points.
bool isValidPointIndex (const AutomationLaneState& lane, int pointIndex)
{
    return pointIndex >= 0 && pointIndex < (int)lane.points->size();
}

// Adding on an occupied beat replaces what is there, including its curve and shape. Adding at
// 4.0005 removes a point at 4.0, which is 0.0005 away, but keeps one at 4.002.
AppState addPoint (const AppState& state, const AddAutomationPointAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::create,
                     [&] (AutomationLaneState& lane)
                     {
                         auto& points = lane.detachPoints();
                         // Co-located points are judged at the beat as given, before it is clamped.
                         points.erase (
                             std::remove_if (points.begin(), points.end(),
                                             [&] (const AutomationPointState& p)
                                             { return std::abs (p.beatPosition - a.beatPosition) < colocatedBeats; }),
                             points.end());

                         AutomationPointState point;
                         point.beatPosition = std::max (a.beatPosition, 0.0);
                         point.value = clampToRange (a.value, 0.0f, 1.0f);
                         point.curve = 0.0f;
                         point.shape = AutomationPointState::normalShape;
                         points.push_back (point);
                         // The new point was appended at the end, so the sort is what puts it in
                         // its place.
                         sortByBeat (points);
                         return true;
                     });
}

// The point's index can change, because the lane is sorted after the move. With points on beats 0,
// 1 and 2, moving index 0 to 1.5 gives 1, 1.5 and 2, and the moved point is now index 1. Points it
// lands on are kept; collapseColocated is the separate step that removes duplicates.
AppState movePoint (const AppState& state, const MoveAutomationPointAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         if (!isValidPointIndex (lane, a.pointIndex))
                             return false;
                         // Detached only after the index has passed, so a refused move copies no
                         // points. Writing without detaching would also change the points of
                         // earlier states that share them.
                         auto& points = lane.detachPoints();
                         auto& p = points[(std::size_t)a.pointIndex];
                         p.beatPosition = std::max (a.newBeatPosition, 0.0);
                         p.value = clampToRange (a.newValue, 0.0f, 1.0f);
                         sortByBeat (points);
                         return true;
                     });
}

// Curve and shape edits keep the order: the beat does not change.
template <typename Change>
AppState editPoint (const AppState& state, int trackIndex, const juce::String& parameterId, int pointIndex,
                    Change change)
{
    return editLane (state, trackIndex, parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         if (!isValidPointIndex (lane, pointIndex))
                             return false;
                         // The callback gets a reference into the detached list and must leave the
                         // beat alone, since nothing sorts afterwards.
                         change (lane.detachPoints()[(std::size_t)pointIndex]);
                         return true;
                     });
}

// Removes the points from startBeat to endBeat, both ends included, and inserts the given ones. On
// a lane with beats 1 to 5, a range of 2 to 4 leaves 1 and 5. An empty list of new points just
// clears the range.
AppState replaceRange (const AppState& state, const ReplaceAutomationRangeAction& a)
{
    // Equal ends are allowed and address the points on exactly that beat.
    if (a.startBeat > a.endBeat)
        return state;

    return editLane (state, a.trackIndex, a.parameterId, MissingLane::create,
                     [&] (AutomationLaneState& lane)
                     {
                         auto& points = lane.detachPoints();
                         points.erase (std::remove_if (points.begin(), points.end(),
                                                       [&] (const AutomationPointState& p) {
                                                           return p.beatPosition >= a.startBeat &&
                                                                  p.beatPosition <= a.endBeat;
                                                       }),
                                       points.end());
                         // New points are not held to the range, only to the limits in
                         // normalisedPoint. Appended after the survivors, they also sort behind a
                         // survivor on the same beat.
                         for (const auto& p : a.points)
                             points.push_back (normalisedPoint (p));
                         sortByBeat (points);
                         return true;
                     });
}

// The point at pointIndex, or else the first point nearest to the beat when it lies within the co-location tolerance.
std::optional<std::size_t> pointToDelete (const AutomationPointList& points, int pointIndex, double beat)
{
    // A valid index wins outright; the beat is then not looked at.
    if (pointIndex >= 0 && pointIndex < (int)points.size())
        return (std::size_t)pointIndex;

    std::optional<std::size_t> nearest;
    // Starting at the tolerance lets one comparison both reject far points and find the nearest.
    // For beat 1.0005 and points at 1.0 and 1.0008, the distances are 0.0005 and 0.0003, so the
    // second is chosen. On equal distances the first stays.
    double nearestDistance = colocatedBeats;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const auto distance = std::abs (points[i].beatPosition - beat);
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

AppState deletePoint (const AppState& state, const DeleteAutomationPointAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         // Looked up in the shared points, so that a miss costs no copy. Deleting
                         // the last point leaves an empty lane in the list, not a missing one.
                         const auto index = pointToDelete (*lane.points, a.pointIndex, a.beatPosition);
                         if (!index)
                             return false;
                         auto& points = lane.detachPoints();
                         points.erase (points.begin() + (std::ptrdiff_t)*index);
                         return true;
                     });
}

// Clears away points that repeat the kept one. To go, a point must be plain, lie at the action's
// beat and have nearly the kept value. If the kept point has value 0.5 and its neighbours on that
// beat have 0.5 and 0.8, only the first neighbour goes; the second forms a jump and stays.
AppState collapseColocated (const AppState& state, const CollapseColocatedAutomationPointsAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         if (!isValidPointIndex (lane, a.keepPointIndex))
                             return false;

                         // A reference into the shared list, valid until lane.points is replaced
                         // below, so all reading has to happen before that.
                         const auto& source = *lane.points;
                         const auto keptValue = source[(std::size_t)a.keepPointIndex].value;
                         auto duplicates = [&] (std::size_t i)
                         {
                             const auto& p = source[i];
                             // The distance is measured from the action's beat, not from the kept
                             // point's, and the kept point itself is exempt whatever its beat.
                             return (int)i != a.keepPointIndex && isPlain (p) &&
                                    std::abs (p.beatPosition - a.beatPosition) < colocatedBeats &&
                                    std::abs (p.value - keptValue) < sameValue;
                         };

                         AutomationPointList kept;
                         kept.reserve (source.size());
                         for (std::size_t i = 0; i < source.size(); ++i)
                             if (!duplicates (i))
                                 kept.push_back (source[i]);

                         // Points are only ever left out here, so an equal size proves that
                         // nothing changed and the state need not become dirty.
                         if (kept.size() == source.size())
                             return false;
                         sortByBeat (kept);
                         lane.points = makeSharedAutomationPoints (std::move (kept));
                         return true;
                     });
}

AutomationLane toEngineLane (const AutomationLaneState& lane)
{
    AutomationLane engineLane;
    engineLane.parameterId = lane.parameterId;
    engineLane.enabled = lane.enabled;
    engineLane.points.reserve (lane.points->size());
    // The shape is clamped before it is narrowed to a byte. Without that, 300 would wrap round to
    // 44 instead of ending at 2.
    for (const auto& p : *lane.points)
        engineLane.points.push_back ({p.beatPosition, p.value, p.curve, (std::uint8_t)clampToRange (p.shape, 0, 2)});
    return engineLane;
}

AutomationPointList fromEnginePoints (const std::vector<AutomationPoint>& points)
{
    AutomationPointList out;
    out.reserve (points.size());
    for (const auto& p : points)
        out.push_back ({p.beatPosition, p.value, p.curve, (int)p.shape});
    return out;
}

// Converts the lane to the engine's type, lets the shared simplifier thin it out and takes back
// only the points. The id and the enabled flag stay those of the state's lane.
AppState simplifyLane (const AppState& state, const SimplifyAutomationLaneAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         // With fewer than three points there is none between the two ends that
                         // could be dropped.
                         if (lane.points->size() < 3)
                             return false;

                         auto engineLane = toEngineLane (lane);
                         // An epsilon of zero or below, or one that is not a number, falls back to
                         // 0.01.
                         const auto tolerance = a.epsilon > 0.0 ? a.epsilon : 0.01;
                         if (simplifyAutomationPoints (engineLane, tolerance, true) <= 0)
                             return false;
                         lane.points = makeSharedAutomationPoints (fromEnginePoints (engineLane.points));
                         return true;
                     });
}

// Snaps to the grid, then lets co-located points collapse: a later point wins
// unless it is plain and the earlier one is shaped.
AppState quantizeLane (const AppState& state, const QuantizeAutomationLaneAction& a)
{
    // Written as a negation so that a NaN grid is refused along with zero and negative ones; the
    // division below needs a positive step.
    if (!(a.snapBeats > 0.0))
        return state;

    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [&] (AutomationLaneState& lane)
                     {
                         const auto& source = *lane.points;
                         if (source.empty())
                             return false;

                         bool anyMoved = false;
                         AutomationPointList snapped;
                         snapped.reserve (source.size());
                         for (const auto& p : source)
                         {
                             // Rounds to the nearest grid line, halves away from zero. On a grid
                             // of 0.25, beat 1.1 gives 4.4 steps and lands on 1.0, while 1.13
                             // gives 4.52 steps and lands on 1.25.
                             auto q = std::round (p.beatPosition / a.snapBeats) * a.snapBeats;
                             // Also turns a negative zero, which round returns for small negative
                             // beats, into a plain zero.
                             if (q <= 0.0)
                                 q = 0.0;
                             auto moved = p;
                             // A point already on the grid apart from rounding noise keeps its
                             // exact beat and does not count as moved. Quantizing the same lane
                             // twice thus normally leaves the state unchanged the second time.
                             if (std::abs (q - p.beatPosition) >= movedBeats)
                             {
                                 moved.beatPosition = q;
                                 anyMoved = true;
                             }
                             snapped.push_back (moved);
                         }
                         sortByBeat (snapped); // stable: ties keep their lane order

                         AutomationPointList merged;
                         merged.reserve (snapped.size());
                         for (const auto& p : snapped)
                         {
                             // The list is sorted, so comparing with the last merged point is
                             // enough to find a neighbour on the same beat.
                             if (!merged.empty() &&
                                 std::abs (merged.back().beatPosition - p.beatPosition) < colocatedBeats)
                             {
                                 // The later point replaces the earlier one unless that would lose
                                 // a shape to a plain point. On a grid of 1, a curved point from
                                 // 0.9 and a plain one from 1.1 meet at beat 1, and the curved one
                                 // stays. If both are curved, the later one wins.
                                 if (isPlain (merged.back()) || !isPlain (p))
                                     merged.back() = p;
                             }
                             else
                             {
                                 merged.push_back (p);
                             }
                         }

                         // Both tests are needed: points can move without merging, and points that
                         // shared a beat from the start can merge without moving.
                         if (!anyMoved && merged.size() == source.size())
                             return false;
                         lane.points = makeSharedAutomationPoints (std::move (merged));
                         return true;
                     });
}

// Empties the lane but keeps it in the list with its id and enabled flag. It reports a change even
// if the lane was already empty, so the state becomes dirty.
AppState clearLane (const AppState& state, const ClearAutomationLaneAction& a)
{
    return editLane (state, a.trackIndex, a.parameterId, MissingLane::leaveUnchanged,
                     [] (AutomationLaneState& lane)
                     {
                         lane.points = sharedEmptyAutomationPoints();
                         return true;
                     });
}

AppState setLaneEnabled (const AppState& state, const SetAutomationLaneEnabledAction& a)
{
    // Disabling a lane that does not exist has nothing to do; enabling creates it.
    const auto missing = a.enabled ? MissingLane::create : MissingLane::leaveUnchanged;
    return editLane (state, a.trackIndex, a.parameterId, missing,
                     [&] (AutomationLaneState& lane)
                     {
                         // Set without comparing, so repeating the current value still marks the
                         // state dirty.
                         lane.enabled = a.enabled;
                         return true;
                     });
}

// Does not use editLane, as a rename may have to change one lane and remove others in the same
// step. Renaming to the same id or from an unknown one returns the state as it was.
AppState renameLane (const AppState& state, const RenameAutomationLaneAction& a)
{
    const auto* lanes = laneListOf (state, a.trackIndex);
    if (lanes == nullptr || a.oldParameterId == a.newParameterId)
        return state;

    const int oldIndex = findLane (*lanes, a.oldParameterId);
    if (oldIndex < 0)
        return state;

    auto next = state;
    auto& list = laneListIn (next, a.trackIndex);
    const int newIndex = findLane (list, a.newParameterId);
    if (newIndex < 0)
    {
        list[(std::size_t)oldIndex].parameterId = a.newParameterId;
    }
    else
    {
        // The lane of the new id takes over the old lane's curve; every lane of the old id goes.
        auto& target = list[(std::size_t)newIndex];
        // The old lane is read before the erase, which shifts the elements and leaves target and
        // both indexes unusable. The target itself survives because the two ids are known to
        // differ.
        target.points = list[(std::size_t)oldIndex].points;
        target.enabled = list[(std::size_t)oldIndex].enabled;
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [&] (const AutomationLaneState& lane)
                                    { return lane.parameterId == a.oldParameterId; }),
                    list.end());
    }
    next.isDirty = true;
    return next;
}
} // namespace

// Tries the automation action types one after another; an action holds one type, so at most one
// branch applies. Any other action returns the state as it came in.
AppState reduceAutomation (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<AddAutomationPointAction> (&action))
        return addPoint (state, *a);
    if (const auto* a = std::get_if<MoveAutomationPointAction> (&action))
        return movePoint (state, *a);
    if (const auto* a = std::get_if<SetAutomationPointCurveAction> (&action))
        return editPoint (state, a->trackIndex, a->parameterId, a->pointIndex,
                          [a] (AutomationPointState& p) { p.curve = clampToRange (a->curve, -1.0f, 1.0f); });
    if (const auto* a = std::get_if<SetAutomationPointShapeAction> (&action))
        return editPoint (state, a->trackIndex, a->parameterId, a->pointIndex,
                          [a] (AutomationPointState& p) { p.shape = clampToRange (a->shape, 0, 2); });
    if (const auto* a = std::get_if<ReplaceAutomationRangeAction> (&action))
        return replaceRange (state, *a);
    if (const auto* a = std::get_if<DeleteAutomationPointAction> (&action))
        return deletePoint (state, *a);
    if (const auto* a = std::get_if<CollapseColocatedAutomationPointsAction> (&action))
        return collapseColocated (state, *a);
    if (const auto* a = std::get_if<SimplifyAutomationLaneAction> (&action))
        return simplifyLane (state, *a);
    if (const auto* a = std::get_if<QuantizeAutomationLaneAction> (&action))
        return quantizeLane (state, *a);
    // Visibility and the shown parameter belong to the track, not to a lane, so these two go
    // through editTrack and leave the points alone.
    if (const auto* a = std::get_if<SetAutomationVisibleAction> (&action))
        return editTrack (state, a->trackIndex, [a] (TrackState& t) { t.automationVisible = a->visible; });
    if (const auto* a = std::get_if<SetVisibleAutomationParamAction> (&action))
        return editTrack (state, a->trackIndex, [a] (TrackState& t) { t.visibleAutomationParam = a->parameterId; });
    if (const auto* a = std::get_if<ClearAutomationLaneAction> (&action))
        return clearLane (state, *a);
    if (const auto* a = std::get_if<SetAutomationLaneEnabledAction> (&action))
        return setLaneEnabled (state, *a);
    if (const auto* a = std::get_if<RenameAutomationLaneAction> (&action))
        return renameLane (state, *a);
    return state;
}
} // namespace VirodadStore
