#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// Renders the whole component at its own size (no display scaling) onto a
// transparent image and writes it as PNG, replacing the file. False with the
// reason in error.
bool captureComponentToPng (juce::Component& component, const juce::File& file, juce::String& error);
} // namespace Virodad
