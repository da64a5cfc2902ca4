#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The tempo-sync buttons' text, and their tooltip unless one is set already.
void configureSyncButton (juce::Button& button);
} // namespace Virodad
