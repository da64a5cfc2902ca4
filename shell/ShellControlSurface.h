/*
 * Adapts the main window to the ControlSurface interface, so that commands can drive panels, tabs
 * and the browser without using AppShell directly. The methods mostly forward to one shell call,
 * and the class keeps nothing but a reference to the shell, so there is no copy of the window's
 * state to keep in step. A bottom tab is looked up by name and then selected by index.
 */
#pragma once

#include "remote/ControlSurface.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "browser/BrowserPanel.h"
#include "shell/state/SurfaceOps.h"

namespace Virodad
{
// The control-surface commands' way into the main window. Message thread.
class ShellControlSurface final : public ControlSurface
{
public:
    explicit ShellControlSurface (AppShell& s) : shell (s) {}

    void setActivePanel (int panel) override { shell.setActivePanel (panel); }

    int findBottomTabIndex (const juce::String& name) override { return shell.findBottomTabIndex (name); }
    // The `true` asks the tab component to send its change message along with the switch.
    void selectBottomTab (int index) override { shell.getBottomTabs().setCurrentTabIndex (index, true); }
    void showContentTab() override { shell.showContentTab(); }
    bool isTabPoppedOut (const juce::String& name) override { return shell.isTabPoppedOut (name); }
    void dockPoppedOutTab (const juce::String& name) override { shell.dockPoppedOutTab (name); }
    bool isBottomTabClosed (const juce::String& name) override { return shell.isBottomTabClosed (name); }
    // Closing and reopening share one shell call; false clears the closed mark.
    void reopenBottomTab (const juce::String& name) override { shell.setBottomTabClosed (name, false); }
    void setBottomPanelVisible (bool visible) override { shell.setBottomPanelVisible (visible); }
    void setBottomPanelHeight (int height) override { shell.setBottomPanelHeight (height); }
    void setBottomPanelNaturalHeight() override { shell.fitBottomPanelToContent(); }
    void setTracksAreaHeight (int height) override { shell.setArrangementHeight (height); }
    // The content's fitting height alone would leave the panel short by the tab bar: a bar 30 deep
    // over content that fits in 200 needs 230.
    int getBottomPanelFitHeight() override
    {
        return shell.getBottomTabs().getTabBarDepth() + shell.getControlFitHeightForCurrentTab();
    }

    bool hasTracksPanel() override { return true; } // made with the shell
    void showTracksView (bool routing) override { shell.showRoutingView (routing); }

    bool isBrowserShown() override { return shell.isBrowserVisible(); }
    void toggleBrowser() override { shell.toggleBrowserVisible(); }
    void focusBrowserTree() override { shell.getBrowserPanel().getTree().grabKeyboardFocus(); }
    // Whatever is neither up nor down becomes Return, so a new BrowserKey value would press Return
    // until it gets a case here.
    void pressBrowserKey (BrowserKey key) override
    {
        ShellSurfaceOps::pressBrowserTreeKey (shell, juce::KeyPress (key == BrowserKey::up     ? juce::KeyPress::upKey
                                                   : key == BrowserKey::down ? juce::KeyPress::downKey
                                                                             : juce::KeyPress::returnKey));
    }
    juce::String getSelectedBrowserItemName() override { return shell.getBrowserPanel().getSelectedItemName(); }

private:
    // Not owned: the shell must outlive this object.
    AppShell& shell;
};
} // namespace Virodad
