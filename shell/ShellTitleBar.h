#pragma once

#include "widgets/Splitters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// The main window's title bar: the menu at the left, the program's name in
// the middle, the panel toggles and the window buttons at the right.
class ShellTitleBar final : public TitleBarWithMenu
{
public:
    explicit ShellTitleBar (juce::MenuBarModel* menu);

    std::function<void()> onToggleBrowser, onToggleBottom;

    void setTitleText (const juce::String& text);
    juce::MenuBarComponent& getMenuBar() noexcept { return menuBar; }
    juce::Button& getBrowserToggle() noexcept { return browserToggle; }
    juce::Button& getBottomToggle() noexcept { return bottomToggle; }
    // The minimise, maximise and close buttons.
    bool isWindowButton (const juce::Component* c) const noexcept
    {
        return c != nullptr && (c == &minimiseButton || c == &maximiseButton || c == &closeButton);
    }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class WindowButton final : public juce::Button
    {
    public:
        enum Kind
        {
            minimise,
            maximise,
            close,
            browserPanel,
            bottomPanel
        };
        WindowButton (const juce::String& name, Kind kind) : juce::Button (name), kind (kind) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        Kind kind;
    };

    juce::DocumentWindow* window() const;

    juce::MenuBarComponent menuBar;
    juce::String title{"Virodad"};
    WindowButton browserToggle{"Toggle Browser Panel", WindowButton::browserPanel};
    WindowButton bottomToggle{"Toggle Bottom Panel", WindowButton::bottomPanel};
    WindowButton minimiseButton{"Minimise", WindowButton::minimise};
    WindowButton maximiseButton{"Maximise", WindowButton::maximise};
    WindowButton closeButton{"Close", WindowButton::close};
};
} // namespace Virodad
