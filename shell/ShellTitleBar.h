#pragma once

#include "shell/FpsReadoutClock.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/WidgetLooks.h"
#include "widgets/CollabIndicators.h"
#include "widgets/SharpIconButton.h"
#include "widgets/Splitters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace Virodad
{
// The main window's title bar: the menu at the left, the program's name in
// the middle, the panel toggles and the window buttons at the right.
class ShellTitleBar final : public TitleBarWithMenu
{
public:
    explicit ShellTitleBar (juce::MenuBarModel* menu);
    ~ShellTitleBar() override;

    std::function<void()> onToggleBrowser, onToggleBottomPanel;

    void setTitleText (const juce::String& text);
    juce::MenuBarComponent& getMenuBar() noexcept { return menuBar; }
    juce::Button& getBrowserToggle() noexcept { return browserToggle; }
    juce::Button& getBottomToggle() noexcept { return bottomToggle; }
    // 0 hides the cloud badge left of the centred title; 1 connected, 2 syncing, 3 disconnected.
    void setCloudBadgeState (int state);
    bool isCloudBadgeShown() const noexcept { return badgeShown; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const CloudStatusBadge& getCloudBadge() const noexcept { return cloudBadge; }
    // The frame-rate read-out left of the cloud badge, hidden until asked for.
    void setFpsShown (bool shown);
    bool isFpsShown() const noexcept { return fpsShown; }
    void setFpsText (const juce::String& text);
    const juce::Label& getFpsLabel() const noexcept { return fpsLabel; }
    FpsReadoutClock& getFpsClock() noexcept { return fpsClock; }
    // The minimise, maximise and close buttons.
    bool isWindowButton (const juce::Component* c) const noexcept
    {
        return c != nullptr && (c == &minimiseButton || c == &maximiseButton || c == &closeButton);
    }

    // The colours of the menu bar's pop-up menus, kept over later theme changes.
    void setMenuColours (juce::Colour background, juce::Colour text, juce::Colour highlightedBackground,
                         juce::Colour highlightedText);
    const juce::LookAndFeel& getMenuLookAndFeel() const noexcept { return menuLook; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    juce::DocumentWindow* window() const;
    void setUpToggle (SharpIconButton& toggle, const juce::Image& icon, const char* tooltip, const char* commandId);
    void setUpWindowButton (juce::TextButton& button, const char* name, juce::Colour textOn);
    void placeCloudBadge();

    // The menu bar and the menus it opens draw with a look of their own, so
    // that their colours can differ from the shell's. Declared before the
    // menu bar, which lets go of it first.
    TitleBarMenuLookAndFeel menuLook;
    std::optional<std::array<juce::Colour, 4>> menuColours;
    void applyMenuColours();

    juce::MenuBarComponent menuBar;
    juce::Image leftPanelIcon, bottomPanelIcon;
    SharpIconButton browserToggle, bottomToggle;
    juce::Label titleLabel;
    juce::String title{"Virodad"};
    CloudStatusBadge cloudBadge;
    bool badgeShown = false;
    juce::Label fpsLabel{"fpsLabel", "0 FPS"};
    bool fpsShown = false;
    juce::TextButton minimiseButton{juce::String::fromUTF8 ("\xe2\x94\x80")};
    juce::TextButton maximiseButton{juce::String::fromUTF8 ("\xe2\x96\xa1")};
    juce::TextButton closeButton{juce::String::fromUTF8 ("\xc3\x97")};
    FpsReadoutClock fpsClock;
};
} // namespace Virodad
