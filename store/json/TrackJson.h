#pragma once

#include "store/TrackState.h"
#include "store/json/DeviceSlotJson.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The track object of the project file, the action documents, track presets
// and the control API. The reader starts from the record's defaults, repairs
// what it reads, still understands older keys, and never fails.
juce::var trackStateToVar (const TrackState& track);
TrackState trackStateFromVar (const juce::var& object);
} // namespace VirodadStore
