#pragma once

// Stands in for EnumWindows over this process's top-level windows: the titles
// of its viewable X11 top-level windows, read from the server's properties,
// so a busy window owner cannot block the reader.

#include <juce_core/juce_core.h>

namespace Virodad::Platform
{
// Titles in the server's stacking order; empty when no display is reachable.
juce::StringArray listProcessWindowTitles();
} // namespace Virodad::Platform
