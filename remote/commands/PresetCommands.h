#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// Track presets (list, save, load) and the presets of a track's instrument
// (step, read, choose).
void addPresetCommands (ControlCommandExecutor& executor);

// The program after stepping from current (negative counts as 0) among count
// programs, wrapping both ways; count must be at least 1.
int stepProgramIndex (int current, int count, int step);

// Stores the track's preset list as the "plugin.preset" topic's latest
// value, only while some client subscribed to it.
void publishPresetTopic (ControlCommandHost& host, int trackIndex);

// {"trackIndex", "presetName", "presetIndex", "presetCount", "presets"}.
juce::var trackPresetInfoToVar (int trackIndex, const InstrumentPresetListing& listing);
} // namespace Virodad
