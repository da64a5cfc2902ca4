#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace VirodadStore
{
struct AutomationPointState
{
    enum Shape
    {
        normalShape = 0,
        holdShape = 1,
        sCurveShape = 2
    };

    double beatPosition = 0.0;
    float value = 0.5f; // normalised 0..1
    float curve = 0.0f; // -1..1
    int shape = normalShape;
};

using AutomationPointList = std::vector<AutomationPointState>;

// Point lists are shared between state copies; a shared list is never changed in place.
using SharedAutomationPoints = std::shared_ptr<const AutomationPointList>;

// The one empty list that every lane created without points shares.
const SharedAutomationPoints& sharedEmptyAutomationPoints();

// Wraps a finished list for sharing. Build shared lists with this (not with
// make_shared<const ...>) so that a sole owner may later edit it in place.
SharedAutomationPoints makeSharedAutomationPoints (AutomationPointList points);

struct AutomationLaneState
{
    juce::String parameterId;
    SharedAutomationPoints points = sharedEmptyAutomationPoints(); // never null, ascending beatPosition
    bool enabled = true;

    // Gives the lane a private copy of its points when the list is shared (or
    // absent) and returns it for editing. The only way to change points.
    AutomationPointList& detachPoints();
};

bool operator== (const AutomationPointState& a, const AutomationPointState& b);
bool operator== (const AutomationLaneState& a, const AutomationLaneState& b);
} // namespace VirodadStore
