#pragma once

// The bottom bar's "Content" tab comes and goes with the open clip: off the
// bar while no clip is open, back at its place when one opens. A tab out in
// its own window stays where it is. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
class ShellTabStrip;

// Takes the tab off the bar; when it was the shown one, the fallback tab is shown.
void hideContentTab (ShellTabStrip& tabs, const juce::String& fallbackTab);
// Puts the tab back, at its place in the bar's order, without showing it; false when nothing changed.
bool ensureContentTab (ShellTabStrip& tabs);
} // namespace Virodad
