#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The main window's background: the plug-in window colour, darkening to half
// its brightness over the 50 px band under the title bar.
void paintShellBackground (juce::Graphics& g, int width, int height);
} // namespace Virodad
