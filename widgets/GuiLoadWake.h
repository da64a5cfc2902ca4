#pragma once

namespace Virodad
{
// A GUI load monitor that saw a whole window without paint or input samples
// at its window length with the pointer meter off (no desktop mouse poll);
// the main window's next paint or a pointer move brings it back at once.
// Message thread only.

// Called by the main window's paint: resting monitors sample at full rate again.
void wakeRestingGuiLoadMonitors();

// How many monitors are resting now.
int countRestingGuiLoadMonitors();
} // namespace Virodad
