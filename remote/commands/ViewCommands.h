#pragma once

#include "remote/ControlCommandExecutor.h"

namespace Virodad
{
// What the main window shows: commands, snap, zoom, scroll, follow mode,
// window size, the routing graph and the load figures.
void addViewCommands (ControlCommandExecutor& executor);

// "off" Off (0), "continuous" Continuous (2), anything else Page (1).
int followPlayheadModeFromText (const juce::String& text);
juce::String followPlayheadModeName (int mode);
} // namespace Virodad
