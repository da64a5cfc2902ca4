/*
 * Checks dialogs launched inside a host component, dialogs launched as desktop windows, and the
 * list that tracks the open ones. Only the desktop test asks for a display and is skipped without
 * one. The tests delete the returned windows themselves.
 */
#include "dialogs/DialogLaunch.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::Component> content (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}

TEST (DialogLaunch, InsideTheMainWindowTheDialogFitsAndCentres)
{
    juce::Component host;
    host.setSize (400, 300);
    // The content is twice the host in both directions, so the window has to shrink to stay within
    // 400 x 300.
    auto* window = Virodad::launchThemedDialogInside (content (800, 600), "Big", host);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), &host);
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (host.getLocalBounds().contains (window->getBounds()));
    auto* small = Virodad::launchThemedDialogInside (content (100, 50), "Small", host);
    ASSERT_NE (small, nullptr);
    EXPECT_EQ (small->getBounds().getCentre(), host.getLocalBounds().getCentre());
    // A juce::Component does not own its children, so both windows are deleted here while the host
    // still exists.
    delete small;
    delete window;
    EXPECT_EQ (Virodad::launchThemedDialogInside (nullptr, "None", host), nullptr);
}

TEST (DialogLaunch, TheListKeepsTheOpenOnesInOrder)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    std::vector<juce::WeakReference<juce::Component>> open;
    juce::Component* windows[3];
    for (auto*& w : windows)
    {
        w = Virodad::launchThemedDialog (content (200, 100), "D", false, nullptr);
        ASSERT_NE (w, nullptr);
        Virodad::recordOpenDialog (open, w);
    }
    // The list now holds a dead entry, windows[1] and another dead entry. Recording the next
    // dialog has to drop both dead ones, which leaves windows[1] and then next.
    delete windows[0];
    delete windows[2];
    auto* next = Virodad::launchThemedDialog (content (200, 100), "E", false, nullptr);
    Virodad::recordOpenDialog (open, next);
    ASSERT_EQ (open.size(), 2u);
    EXPECT_EQ (open[0].get(), windows[1]);
    EXPECT_EQ (open[1].get(), next);
    delete windows[1];
    delete next;
    // Lets messages still queued for the deleted windows run before the test ends.
    VirodadTest::pumpMessages (20);
}
} // namespace
