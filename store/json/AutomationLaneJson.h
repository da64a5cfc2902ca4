#pragma once

#include "Common/AutomationLane.h"
#include "store/AutomationLaneState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// {"beatPosition", "value", "curve" unless 0, "hold" / "scurve" only when true}.
juce::var automationPointToVar (const AutomationPointState& point);
AutomationPointState automationPointFromVar (const juce::var& object);

// {"parameterId", "enabled", "points"}; read points are stable-sorted by beat.
juce::var automationLaneToVar (const AutomationLaneState& lane);
AutomationLaneState automationLaneFromVar (const juce::var& object);

// A clip's automation payload (ContentState::clipAutomationData) as engine
// lanes and back; a payload that is no array gives no lanes, and no lanes
// give an empty array.
std::vector<AutomationLane> automationLanesFromVar (const juce::var& payload);
juce::var automationLanesToVar (const std::vector<AutomationLane>& lanes);
} // namespace VirodadStore
