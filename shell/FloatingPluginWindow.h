#pragma once

#include "rack/FloatingPluginWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
// The shell's floating window that shows a component it does not own (a
// popped-out tab, the lobby): the floating editor window holding the
// component at the given content size, which also reports every move or
// resize and its activation. Its close button only reports (onCloseRequested);
// the owner decides what closing means. Message thread.
class FloatingPluginWindow : public ::FloatingPluginWindow
{
public:
    FloatingPluginWindow (juce::Component& content, const juce::String& title, juce::Component& shell, int width,
                          int height);
    ~FloatingPluginWindow() override;

    // Every move or resize once the window is placed.
    std::function<void (juce::Rectangle<int>)> onBoundsChanged;
    // The window became the active one.
    std::function<void()> onActivated;

    // Centred over the shell.
    void applyDefaultPlacement();

    void moved() override;
    void resized() override;
    void activeWindowStatusChanged() override;
};

// A remembered window rectangle brought back where it can be grabbed: at
// least 50 pixels inside the work area across, its title bar inside it.
juce::Rectangle<int> keepWindowReachable (juce::Rectangle<int> bounds, juce::Rectangle<int> workArea,
                                          int titleBarHeight);
} // namespace Virodad
