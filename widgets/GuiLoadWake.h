#pragma once

namespace Virodad
{
// A GUI load monitor that saw a whole window without paint or input samples
// rests: its timer stops; the main window's next paint or the next mouse
// event its meter records brings it back at once.
// Message thread only.

// Called by the main window's paint and by the meter: resting monitors
// sample at full rate again.
void wakeRestingGuiLoadMonitors();

// How many monitors are resting now. Only tests ask: nothing reacts to the count.
int countRestingGuiLoadMonitors();
} // namespace Virodad
