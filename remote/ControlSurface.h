#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// What the control-surface commands reach of the main window: panels, tabs,
// sizes and the browser's tree. The shell hands itself out through this, so
// the command layer knows no view. Message thread.
class ControlSurface
{
public:
    enum Panel
    {
        tracksPanel = 0,
        browserPanel = 1,
        bottomPanel = 2
    };

    enum class BrowserKey
    {
        up,
        down,
        enter
    };

    virtual ~ControlSurface() = default;

    // Changes the focused panel; the shell tells "ui.state" subscribers.
    virtual void setActivePanel (int panel) = 0;

    // The bottom tab area.
    virtual int findBottomTabIndex (const juce::String& name) = 0;
    virtual void selectBottomTab (int index) = 0; // with the change notification
    virtual void showContentTab() = 0;
    virtual bool isTabPoppedOut (const juce::String& name) = 0;
    virtual void dockPoppedOutTab (const juce::String& name) = 0;
    // A tab the user closed (one of the closable ones); reopening selects it and shows the panel.
    virtual bool isBottomTabClosed (const juce::String& name) = 0;
    virtual void reopenBottomTab (const juce::String& name) = 0;
    virtual void setBottomPanelVisible (bool visible) = 0;
    // Heights in pixels; each does nothing while the bottom panel is hidden.
    virtual void setBottomPanelHeight (int height) = 0;
    virtual void setBottomPanelNaturalHeight() = 0;
    virtual void setTracksAreaHeight (int height) = 0;
    // The selected tab's fit height with the tab bar.
    virtual int getBottomPanelFitHeight() = 0;

    // The tracks area: false when there is no arrangement panel.
    virtual bool hasTracksPanel() = 0;
    // The routing view (its tab docked back first when it is out) or the lanes.
    virtual void showTracksView (bool routing) = 0;

    // The browser: usable only while its panel exists and is shown.
    virtual bool isBrowserShown() = 0;
    virtual void toggleBrowser() = 0;
    virtual void focusBrowserTree() = 0;
    // Gives the tree the keyboard focus and hands it the key, as a user's press.
    virtual void pressBrowserKey (BrowserKey key) = 0;
    virtual juce::String getSelectedBrowserItemName() = 0;
};
} // namespace Virodad
