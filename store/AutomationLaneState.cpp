/*
 * Lets lanes share one point list until somebody edits it, and compares lanes cheaply when they
 * still share. Editing goes through detachPoints, which copies the list unless the lane is its
 * sole owner.
 */
#include "store/AutomationLaneState.h"

#include "store/StateCompare.h"

namespace VirodadStore
{
const SharedAutomationPoints& sharedEmptyAutomationPoints()
{
    // This static keeps a reference of its own, so a lane using the empty list is never its sole
    // owner and detachPoints copies before writing.
    static const SharedAutomationPoints empty = makeSharedAutomationPoints ({});
    return empty;
}

SharedAutomationPoints makeSharedAutomationPoints (AutomationPointList points)
{
    return std::make_shared<AutomationPointList> (std::move (points));
}

AutomationPointList& AutomationLaneState::detachPoints()
{
    if (points == nullptr || points.use_count() != 1)
    {
        auto copy = points != nullptr ? std::make_shared<AutomationPointList> (*points)
                                      : std::make_shared<AutomationPointList>();
        // The lane now co-owns the copy, so the returned reference outlives the local pointer.
        // Other holders keep the old list.
        points = copy;
        return *copy;
    }

    // Sole owner: the list was made by makeSharedAutomationPoints or above, so
    // the object itself is not const and may be written.
    return const_cast<AutomationPointList&> (*points);
}

bool operator== (const AutomationPointState& a, const AutomationPointState& b)
{
    return nearlyEqual (a.beatPosition, b.beatPosition) && nearlyEqual (a.value, b.value) &&
           nearlyEqual (a.curve, b.curve) && a.shape == b.shape;
}

bool operator== (const AutomationLaneState& a, const AutomationLaneState& b)
{
    if (a.parameterId != b.parameterId || a.enabled != b.enabled)
        return false;

    // Covers two null lists as well; past this point a null list differs from any real one, even
    // an empty one.
    if (a.points == b.points)
        return true;

    if (a.points == nullptr || b.points == nullptr)
        return false;

    return *a.points == *b.points;
}
} // namespace VirodadStore
