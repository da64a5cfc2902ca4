#include "platform/SyntheticPointer.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::Platform;

TEST (SyntheticPointer, DesktopCornersMapToTheAbsoluteRange)
{
    const DesktopArea twoMonitors{-1920, -200, 3840, 1280};
    juce::Point<int> p;
    ASSERT_TRUE (absolutePointerPosition (-1920, -200, twoMonitors, p));
    EXPECT_EQ (p, juce::Point<int> (0, 0));
    ASSERT_TRUE (absolutePointerPosition (1919, 1079, twoMonitors, p));
    EXPECT_EQ (p, juce::Point<int> (65535, 65535));
    EXPECT_FALSE (absolutePointerPosition (0, 0, {0, 0, 1, 1080}, p));
    EXPECT_FALSE (absolutePointerPosition (0, 0, {0, 0, 1920, 1}, p));
}

struct ClickCounter : juce::TextButton
{
    int clicks = 0;
    ClickCounter() : juce::TextButton ("target") { onClick = [this] { ++clicks; }; }
};

TEST (SyntheticPointer, ClicksATestButtonAndNeverTheRootWindow)
{
    if (!VirodadTest::prepareDesktopForWindows() || systemDesktopArea().width < 2)
        GTEST_SKIP() << "no display with XTest";
    ClickCounter button;
    button.setBounds (100, 100, 120, 40);
    button.addToDesktop (0);
    button.setVisible (true);
    VirodadTest::pumpMessagesUntil ([&] { return button.isShowing(); }, 2000);
    VirodadTest::pumpMessages (100);

    const auto centre = button.getScreenBounds().getCentre();
    moveSystemPointerTo (centre.x, centre.y);
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (clickSystemPointerOverOwnWindow(), 2);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return button.clicks == 1; }, 3000));

    // Over the bare root window the click is skipped.
    moveSystemPointerTo (1500, 900);
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (topLevelWindowUnderPointer(), 0u);
    EXPECT_EQ (clickSystemPointerOverOwnWindow(), 0);
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (button.clicks, 1);
    button.removeFromDesktop();
}
} // namespace
