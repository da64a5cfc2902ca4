#pragma once

// Where live controller data goes when no MIDI take runs: the automation
// lanes (master first, then tracks in order) whose parameter id is the
// message's controller target. Message thread.

#include "store/AppState.h"

#include <vector>

namespace Virodad
{
// -1 for the master when one of its lanes has the id, then each track index
// with such a lane, each once.
std::vector<int> controllerAutomationTargets (const VirodadStore::AppState& state, const juce::String& targetId);
} // namespace Virodad
