#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Virodad
{
// Shows the content in a modal themed window (title bar 28 high) that owns it
// and deletes itself when dismissed.
juce::DialogWindow* launchThemedDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                        bool resizable, juce::Component* centreAround);
} // namespace Virodad
