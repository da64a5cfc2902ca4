/*
 * Converts automation lanes and their points between state records or engine lanes and juce::var
 * trees. State points pass through an engine point in both directions, so the engine's functions
 * alone decide the keys. Reading a state lane also limits the beats and sorts the points; writing
 * keeps their order.
 */
#include "store/json/AutomationLaneJson.h"

#include "Common/JsonReaders.h"
#include "store/json/JsonHelpers.h"
#include "store/TimelineLimits.h"

#include <algorithm>

namespace VirodadStore
{
// The point keys and their repairs are the engine's; the state record only
// stores the shape in a wider field.
juce::var automationPointToVar (const AutomationPointState& point)
{
    AutomationPoint enginePoint;
    enginePoint.beatPosition = point.beatPosition;
    enginePoint.value = point.value;
    enginePoint.curve = point.curve;
    enginePoint.shape = (std::uint8_t)point.shape;
    return ::automationPointToVar (enginePoint);
}

AutomationPointState automationPointFromVar (const juce::var& object)
{
    // The leading :: is essential: without it the name would find this very function, which would
    // call itself without end.
    const auto enginePoint = ::automationPointFromVar (object);

    AutomationPointState point;
    // Held below the timeline's end; points before the start are the file's own.
    point.beatPosition = std::min (enginePoint.beatPosition, maxTimelineBeats);
    point.value = enginePoint.value;
    point.curve = enginePoint.curve;
    point.shape = (int)enginePoint.shape;
    return point;
}

juce::var automationLaneToVar (const AutomationLaneState& lane)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("parameterId", lane.parameterId);
    object->setProperty ("enabled", lane.enabled);
    // A null list counts as empty, so the "points" key is written as an array either way.
    const auto& points = lane.points != nullptr ? *lane.points : *sharedEmptyAutomationPoints();
    object->setProperty ("points", listToVar (points, automationPointToVar));
    return result;
}

AutomationLaneState automationLaneFromVar (const juce::var& object)
{
    AutomationLaneState lane;
    lane.parameterId = Virodad::readJsonString (object, "parameterId", {});
    lane.enabled = Virodad::readJsonBool (object, "enabled", true);

    // A lane without points keeps sharing the one empty list.
    const auto* array = jsonProperty (object, "points").getArray();

    if (array != nullptr && !array->isEmpty())
    {
        // Gives the lane a list of its own before anything is added, so the shared empty one stays
        // empty.
        auto& points = lane.detachPoints();
        points.reserve ((size_t)array->size());

        for (const auto& element : *array)
            points.push_back (automationPointFromVar (element));

        // Points on the same beat keep their file order: beats 4, 2, 4 become 2, first 4, second
        // 4. Points cut to the timeline's end share a beat by now and so stay in file order too.
        std::stable_sort (points.begin(), points.end(),
                          [] (const auto& a, const auto& b) { return a.beatPosition < b.beatPosition; });
    }

    return lane;
}

// Engine lanes use their own converters and do not pass through the beat limit and sort above.
std::vector<AutomationLane> automationLanesFromVar (const juce::var& payload)
{
    return listFromVar<AutomationLane> (payload,
                                        [] (const juce::var& element) { return AutomationLane::fromVar (element); });
}

juce::var automationLanesToVar (const std::vector<AutomationLane>& lanes)
{
    return listToVar (lanes, [] (const AutomationLane& lane) { return lane.toVar(); });
}
} // namespace VirodadStore
