/*
 * Tests the small policies that react to a loaded GUI thread: one slows animations through a
 * global divider, one reports sustained starvation, and a meter counts painted frames. Samples are
 * passed in as pairs of wall and busy milliseconds, so most cases need no real time. The divider
 * and the paint totals are shared by the whole process, so tests set them or compare with an
 * earlier reading.
 */
#include "shell/GuiLoadPolicies.h"
#include "support/CapturingLogger.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::animationDivider;

TEST (FrameDivisorGovernor, StepsTheDividerEveryQuarterSecond)
{
    {
        // An odd value left in the global shows that constructing the governor sets it to 1.
        animationDivider = 5;
        Virodad::FrameDivisorGovernor governor;
        EXPECT_EQ (animationDivider.load(), 1);

        governor.addSample (200.0, 180.0);
        EXPECT_EQ (animationDivider.load(), 1); // 200 ms: window still open
        // The two samples are added up: 200 + 50 = 250 ms closes the window, with 225 ms of it
        // painting.
        governor.addSample (50.0, 45.0);
        EXPECT_EQ (animationDivider.load(), 2); // 90 % painting: doubled
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 4);
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 8);
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 8); // at most 8
        governor.addSample (250.0, 50.0);       // 20 %
        // Light load lowers the divider by one, where heavy load doubles it, so it recovers more
        // slowly than it backs off.
        EXPECT_EQ (animationDivider.load(), 7);
        governor.addSample (250.0, 100.0); // 40 %: no change
        EXPECT_EQ (animationDivider.load(), 7);
        governor.addSample (250.0, 150.0); // 60 %: one up
        EXPECT_EQ (animationDivider.load(), 8);
        governor.addSample (0.0, 100.0); // no wall time: ignored
        // Set away from 1 so that the check after the block shows the destructor's reset.
        animationDivider = 3;
    }
    EXPECT_EQ (animationDivider.load(), 1);
}

TEST (FrameDivisorGovernor, ItsWindowRatiosAndCeilingAreItsOwnFields)
{
    {
        Virodad::FrameDivisorGovernor governor;
        governor.windowMs = 100;
        governor.raiseRatio = 0.4;
        governor.lowerRatio = 0.1;
        governor.maxDivisor = 3;
        governor.addSample (100.0, 50.0); // 50 %: above the raised ratio
        EXPECT_EQ (animationDivider.load(), 2);
        // Doubling 2 would give 4, so the ceiling of 3 cuts it short.
        governor.addSample (100.0, 95.0); // doubling stops at the ceiling
        EXPECT_EQ (animationDivider.load(), 3);
        governor.addSample (100.0, 20.0); // 20 %: neither ratio
        EXPECT_EQ (animationDivider.load(), 3);
        governor.addSample (100.0, 5.0);
        EXPECT_EQ (animationDivider.load(), 2);
        governor.enabled = false;
        governor.addSample (100.0, 99.0);
        EXPECT_EQ (animationDivider.load(), 2);
    }
    // The governor was disabled when it was destroyed, and the divider still went back to 1.
    EXPECT_EQ (animationDivider.load(), 1);
}

TEST (GuiStarvationWatch, CallsOnStarvedAfterSustainedStarvationWhileActive)
{
    const VirodadTest::CapturingLogger log;
    Virodad::GuiStarvationWatch watch;
    bool active = true;
    int starved = 0;
    watch.isActive = [&] { return active; };
    watch.onStarved = [&] { ++starved; };
    auto feed = [&] (int n, double busy)
    {
        for (int i = 0; i < n; ++i)
            watch.addSample (100.0, busy);
    };
    // Busy samples add their 100 ms and a light one takes off twice its length: 2400, then 2200,
    // then 2300, which is short of the call.
    feed (24, 80.0);
    feed (1, 10.0); // light sample: 2400 - 200
    feed (1, 80.0); // 2300
    EXPECT_EQ (starved, 0);
    active = false; // a detached context starts over
    feed (1, 80.0);
    EXPECT_EQ (watch.accumulatedMs, 0.0);
    active = true;
    feed (24, 80.0);
    EXPECT_EQ (starved, 0);
    // The 25th busy sample in a row brings the sum to 2500 ms, and that triggers the call.
    feed (1, 80.0);
    EXPECT_EQ (starved, 1);
    feed (1, 80.0); // starts over
    EXPECT_EQ (starved, 1);

    watch.suspended = true;
    // 3000 ms of full load would be enough for a call if the watch were not suspended.
    feed (30, 100.0);
    EXPECT_EQ (starved, 1);
    watch.suspended = false;
    watch.enabled = false; // the shell is going: nothing is counted or called
    feed (30, 100.0);
    EXPECT_EQ (starved, 1);
    EXPECT_TRUE (log.linesContaining ("[GPU] Sustained GUI starvation").isEmpty()); // the shell's handler logs
}

TEST (ShellBusyPredicate, QuietWithoutAMonitorOrLoad)
{
    EXPECT_FALSE (Virodad::makeShellBusyPredicate (nullptr)());
    Virodad::GuiLoadMonitor monitor (33, 500);
    animationDivider = 1;
    EXPECT_FALSE (Virodad::makeShellBusyPredicate (&monitor)());
    EXPECT_EQ (Virodad::rendererName (true), "OpenGL");
    EXPECT_EQ (Virodad::rendererName (false), "native");
}

TEST (MainWindowPaintMeter, CountsClosedFramesOnly)
{
    // The total is static and may already hold frames from elsewhere, so the test checks the
    // difference.
    const auto frames = Virodad::GuiLoadMonitor::paintFramesTotal.load();
    Virodad::MainWindowPaintMeter meter;
    meter.endFrame(); // nothing open
    EXPECT_EQ (Virodad::GuiLoadMonitor::paintFramesTotal.load(), frames);
    meter.beginFrame();
    // Gives the frame a measurable length, so the total of microseconds ends above zero.
    juce::Thread::sleep (2);
    meter.endFrame();
    EXPECT_EQ (Virodad::GuiLoadMonitor::paintFramesTotal.load(), frames + 1);
    EXPECT_GT (Virodad::GuiLoadMonitor::paintMicrosTotal.load(), 0);
}
} // namespace
