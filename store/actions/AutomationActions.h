#pragma once

// Automation lanes of a track, or of the master bus when trackIndex is -1.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// 115
struct AddAutomationPointAction
{
    int trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    float value = 0.0f;
    ActionUndoInfo undo;
};

// 116
struct MoveAutomationPointAction
{
    int trackIndex = 0;
    juce::String parameterId;
    int pointIndex = 0;
    double newBeatPosition = 0.0;
    float newValue = 0.0f;
    ActionUndoInfo undo;
};

// 117
struct SetAutomationPointCurveAction
{
    int trackIndex = 0;
    juce::String parameterId;
    int pointIndex = 0;
    float curve = 0.0f;
    ActionUndoInfo undo;
};

// 118
struct SetAutomationPointShapeAction
{
    int trackIndex = 0;
    juce::String parameterId;
    int pointIndex = 0;
    int shape = 0; // 0 normal, 1 hold, 2 S-curve
    ActionUndoInfo undo;
};

// 119
struct ReplaceAutomationRangeAction
{
    // The automation recorder builds these in bulk: the head is filled here
    // ("Write automation", stamped now); trackIndex is the builder's to set.
    ReplaceAutomationRangeAction();

    int trackIndex = 0;
    juce::String parameterId;
    double startBeat = 0.0;
    double endBeat = 0.0;
    std::vector<AutomationPointState> points;
    ActionUndoInfo undo;
};

// 120
struct DeleteAutomationPointAction
{
    int trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    int pointIndex = 0; // outside the lane: the point nearest beatPosition
    ActionUndoInfo undo;
};

// 121
struct CollapseColocatedAutomationPointsAction
{
    int trackIndex = 0;
    juce::String parameterId;
    double beatPosition = 0.0;
    int keepPointIndex = 0;
    ActionUndoInfo undo;
};

// 122
struct SimplifyAutomationLaneAction
{
    int trackIndex = 0;
    juce::String parameterId;
    double epsilon = 0.0;
    ActionUndoInfo undo;
};

// 123
struct QuantizeAutomationLaneAction
{
    int trackIndex = 0;
    juce::String parameterId;
    double snapBeats = 0.0;
    ActionUndoInfo undo;
};

// 124
struct SetAutomationVisibleAction
{
    int trackIndex = 0;
    bool visible = false;
    ActionUndoInfo undo;
};

// 125
struct SetVisibleAutomationParamAction
{
    int trackIndex = 0;
    juce::String parameterId;
    ActionUndoInfo undo;
};

// 126
struct ClearAutomationLaneAction
{
    int trackIndex = 0;
    juce::String parameterId;
    ActionUndoInfo undo;
};

// 127
struct SetAutomationLaneEnabledAction
{
    int trackIndex = 0;
    juce::String parameterId;
    bool enabled = false;
    ActionUndoInfo undo;
};

// 128
struct RenameAutomationLaneAction
{
    int trackIndex = 0;
    juce::String oldParameterId;
    juce::String newParameterId;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
