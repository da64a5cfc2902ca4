/*
 * Checks which part of a window a point belongs to, as told by findDocumentWindowControl. A 400 x
 * 300 test window is built off the desktop with a known border and title bar, and expectAnswers
 * runs a table of points against it. The tests cover a resizable border, a fixed one, extra
 * children in the title bar and a native title bar.
 */
#include "widgets/WindowControls.h"

#include <gtest/gtest.h>

namespace
{
using Kind = Virodad::WindowControlKind;

// Turns a kind into a word, so that a failed comparison prints "caption" and not a number.
const char* nameOf (Kind k)
{
    switch (k)
    {
    case Kind::client:
        return "client";
    case Kind::caption:
        return "caption";
    case Kind::minimise:
        return "minimise";
    case Kind::maximise:
        return "maximise";
    case Kind::close:
        return "close";
    case Kind::sizeLeft:
        return "sizeLeft";
    case Kind::sizeRight:
        return "sizeRight";
    case Kind::sizeTop:
        return "sizeTop";
    case Kind::sizeTopLeft:
        return "sizeTopLeft";
    case Kind::sizeTopRight:
        return "sizeTopRight";
    case Kind::sizeBottom:
        return "sizeBottom";
    case Kind::sizeBottomLeft:
        return "sizeBottomLeft";
    case Kind::sizeBottomRight:
        return "sizeBottomRight";
    }
    // A new kind needs its own case above: two kinds that both ended here would compare as equal.
    return "?";
}

// A window off the desktop: its answer is geometry alone.
struct Window : juce::DocumentWindow
{
    // The title bar is 26 px high and starts below the border, so the content begins at y = 30
    // with a 4 px border and at y = 27 with a 1 px one. The content is set without fitting the
    // window to it, and the bounds are fixed last.
    Window (bool resizableBorder, int buttons) : juce::DocumentWindow ("W", juce::Colours::black, buttons, false)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (26);
        setResizable (resizableBorder, false);
        setContentNonOwned (&content, false);
        setBounds (0, 0, 400, 300);
    }
    // content is a member and goes before the base class does, so the window has to let go of it
    // first.
    ~Window() override { clearContentComponent(); }
    juce::Component content;
};

struct Case
{
    const char* what;
    juce::Point<float> at;
    Kind expected;
};

// Runs every case even after a failure; the label and the point in the message tell which row went
// wrong.
void expectAnswers (const juce::DocumentWindow& w, std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_STREQ (nameOf (Virodad::findDocumentWindowControl (w, c.at)), nameOf (c.expected))
            << c.what << " at " << c.at.toString();
}

// The buttons are direct children of the window, so their bounds are already in its coordinates. A
// missing button gives (0, 0), so ask for one the window was created with.
juce::Point<float> centreOf (juce::Component* c)
{
    return c != nullptr ? c->getBounds().getCentre().toFloat() : juce::Point<float>();
}
} // namespace

// A resizable border of 4 px: its zones reach 40 px along the top and bottom
// and 30 px down the sides from each corner, as JUCE's border resizes.
TEST (WindowControls, AResizableBordersZonesComeBeforeTheTitleBar)
{
    Window w (true, juce::DocumentWindow::allButtons);
    // The points below are chosen for this thickness, so the test stops here if it differs.
    ASSERT_EQ (w.getBorderThickness().getTop(), 4);
    // The 40 and 30 px corner zones are a tenth of the 400 x 300 window. So (30, 2) on the top
    // edge and (2, 20) on the left edge both count as the top left corner, while (200, 1) is plain
    // top edge. Other bounds would need other points.
    expectAnswers (w, {{"left edge", {1, 150}, Kind::sizeLeft},
                       {"right edge", {398, 150}, Kind::sizeRight},
                       {"top edge", {200, 1}, Kind::sizeTop},
                       {"bottom edge", {200, 298}, Kind::sizeBottom},
                       {"top edge near the left", {30, 2}, Kind::sizeTopLeft},
                       {"left edge near the top", {2, 20}, Kind::sizeTopLeft},
                       {"top right", {395, 3}, Kind::sizeTopRight},
                       {"bottom left", {2, 295}, Kind::sizeBottomLeft},
                       {"bottom right", {397, 297}, Kind::sizeBottomRight},
                       {"title bar", {150, 16}, Kind::caption},
                       {"close", centreOf (w.getCloseButton()), Kind::close},
                       {"minimise", centreOf (w.getMinimiseButton()), Kind::minimise},
                       {"maximise", centreOf (w.getMaximiseButton()), Kind::maximise},
                       {"content", {200, 150}, Kind::client}});
}

// Without a resizable border (1 px) the title bar's strip still has a thin
// resize strip along the top, a corner at each end (a button reaching the
// top answers first); the side columns of the frame are client.
TEST (WindowControls, AFixedWindowsTopStripResizesAndItsSidesAreClient)
{
    Window w (false, juce::DocumentWindow::closeButton);
    ASSERT_EQ (w.getBorderThickness().getTop(), 1);
    ASSERT_EQ (w.getMinimiseButton(), nullptr);
    // With a 1 px border the title bar covers rows 1 to 26, so row 26 is still caption and row 27
    // is content.
    expectAnswers (w, {{"top strip", {200, 2}, Kind::sizeTop},
                       {"top strip's left end", {3, 1}, Kind::sizeTopLeft},
                       {"top strip's right end, under the close button", {397, 1}, Kind::close},
                       {"below the strip", {200, 4}, Kind::caption},
                       {"title bar's last row", {200, 26}, Kind::caption},
                       {"first row of the content", {200, 27}, Kind::client},
                       {"left border column", {0, 10}, Kind::client},
                       {"left side", {0, 150}, Kind::client},
                       {"bottom row", {200, 299}, Kind::client},
                       {"close", centreOf (w.getCloseButton()), Kind::close}});
}

// Children of the window take their points; hidden ones take none.
TEST (WindowControls, VisibleChildrenInTheTitleBarAreClientHiddenOnesCaption)
{
    Window w (false, juce::DocumentWindow::closeButton);
    juce::TextButton shown, hidden;
    // Called through Component because a ResizableWindow expects children to go into its content
    // component, and these must sit on the window itself.
    w.Component::addAndMakeVisible (shown);
    w.Component::addChildComponent (hidden);
    shown.setBounds (100, 2, 24, 22);
    hidden.setBounds (200, 2, 24, 22);
    // The shown child starts at y = 2, inside the resize strip, and there the strip wins; ten rows
    // lower the child does.
    expectAnswers (w, {{"shown child", {110, 12}, Kind::client},
                       {"shown child over the top strip", {110, 2}, Kind::sizeTop},
                       {"hidden child", {210, 12}, Kind::caption}});
    // A hidden button keeps its bounds, so its centre can still be asked for, and the title bar
    // behind it answers.
    w.getCloseButton()->setVisible (false);
    EXPECT_EQ (Virodad::findDocumentWindowControl (w, centreOf (w.getCloseButton())), Kind::caption);
}

TEST (WindowControls, ANativeTitleBarLeavesEverythingToTheClient)
{
    Window w (true, juce::DocumentWindow::allButtons);
    w.setUsingNativeTitleBar (true);
    // With the window's own title bar these two points would be the top left corner and the
    // caption.
    expectAnswers (w, {{"top left", {1, 1}, Kind::client}, {"top", {200, 10}, Kind::client}});
}
