#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Virodad
{
// Shows the content in a modal themed window (title bar 28 high) that owns it
// and deletes itself when dismissed.
juce::DialogWindow* launchThemedDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                        bool resizable, juce::Component* centreAround);

// The same window made a child of host instead of a desktop window: never
// resizable, no larger than the host, centred and kept inside it. Used while
// a scripted pointer gesture runs, so the gesture can reach the dialog.
juce::DialogWindow* launchThemedDialogInside (std::unique_ptr<juce::Component> content, const juce::String& title,
                                              juce::Component& host);

// The shell's list of the dialogs it opened: the gone are dropped (order kept),
// then the new window, when there is one, goes to the end.
void recordOpenDialog (std::vector<juce::WeakReference<juce::Component>>& open, juce::Component* window);
} // namespace Virodad
