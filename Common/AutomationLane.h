#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The automation curve of one target, shared by the state model and the
// engine. A plain value type: the engine evaluates published copies on the
// audio thread, so evaluation never allocates.

struct AutomationPoint
{
    // Bend of the segment that starts at this point.
    enum Shape : std::uint8_t
    {
        curveShape = 0, // power bend, straight when curve is 0
        holdShape = 1,  // value holds until the next point
        sCurveShape = 2 // bend mirrored around the segment's middle
    };

    double beatPosition = 0.0;
    float value = 0.5f; // 0..1
    float curve = 0.0f; // -1..1
    std::uint8_t shape = curveShape;
};

struct AutomationLane
{
    juce::String parameterId;
    std::vector<AutomationPoint> points; // sorted by beatPosition, stable for equal positions
    bool enabled = true;

    // Lane value at a beat: 0.5 with no points; real-time safe.
    float valueAtBeat (double beat) const noexcept;

    // Replaces any point within 0.001 beat of the position by a new one.
    void setPointAtBeat (double beat, float value, bool hold);

    // Snaps points to a grid; returns how many points were merged away.
    int quantizePoints (double grid);
    // The same snap under the name the automation intents use; a grid of 0 or less does nothing.
    void quantizeToGrid (double gridBeats)
    {
        if (gridBeats > 0.0)
            quantizePoints (gridBeats);
    }

    static AutomationLane fromVar (const juce::var& v);
    juce::var toVar() const;

    bool operator== (const AutomationLane& other) const noexcept;
    bool operator!= (const AutomationLane& other) const noexcept { return !(*this == other); }
};

juce::var automationPointToVar (const AutomationPoint& point);
AutomationPoint automationPointFromVar (const juce::var& v);
juce::var automationLaneToVar (const AutomationLane& lane);
AutomationLane automationLaneFromVar (const juce::var& v);

// Removes every point with |beatPosition - beat| < tolerance; true when any went.
bool removePointsNear (std::vector<AutomationPoint>& points, double beat, double tolerance);

// Removes the point at the index; false for an index outside the list.
bool removePointAt (std::vector<AutomationPoint>& points, int index);

// Ramer-Douglas-Peucker thinning that never drops shaped points or the point
// after one. With escalate, a pass that removes nothing is repeated with the
// tolerance doubled up to 0.5. Returns the number of points removed.
int simplifyAutomationPoints (AutomationLane& lane, double tolerance, bool escalate);
