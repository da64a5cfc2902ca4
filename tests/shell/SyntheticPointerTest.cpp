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
    // Away from the corner where other test programs on the display put their windows,
    // and on the screen whatever its width.
    button.setBounds (systemDesktopArea().width - 270, 400, 120, 40);
    button.addToDesktop (0);
    button.setVisible (true);
    VirodadTest::pumpMessagesUntil ([&] { return button.isShowing(); }, 2000);
    VirodadTest::pumpMessages (100);

    // Another program's window can still come up over the button for a moment: the click
    // is then rightly skipped, and tried again with the button in front.
    const auto centre = button.getScreenBounds().getCentre();
    int clicked = 0;
    for (int attempt = 0; attempt < 5 && clicked == 0; ++attempt)
    {
        button.toFront (false);
        moveSystemPointerTo (centre.x, centre.y);
        VirodadTest::pumpMessages (100);
        clicked = clickSystemPointerOverOwnWindow();
    }
    EXPECT_EQ (clicked, 2);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return button.clicks == 1; }, 3000));

    // Over the bare root window the click is skipped. Other test programs share the display, so a
    // spot with no window on it is looked for first.
    bool bare = false;
    for (const auto& spot : {juce::Point<int> (1500, 900), juce::Point<int> (1900, 1060), juce::Point<int> (5, 1060),
                             juce::Point<int> (1900, 5), juce::Point<int> (960, 1060)})
    {
        moveSystemPointerTo (spot.x, spot.y);
        VirodadTest::pumpMessages (100);
        if (topLevelWindowUnderPointer() == 0u)
        {
            bare = true;
            break;
        }
    }
    EXPECT_TRUE (bare) << "no spot of the display is free of windows";
    EXPECT_EQ (topLevelWindowUnderPointer(), 0u);
    EXPECT_EQ (clickSystemPointerOverOwnWindow(), 0);
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (button.clicks, 1);
    button.removeFromDesktop();
}
} // namespace
