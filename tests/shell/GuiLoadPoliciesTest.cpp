#include "shell/GuiLoadPolicies.h"
#include "support/CapturingLogger.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::animationDivider;

TEST (GuiLoadGovernor, StepsTheDividerEveryQuarterSecond)
{
    {
        animationDivider = 5;
        Virodad::GuiLoadGovernor governor;
        EXPECT_EQ (animationDivider.load(), 1);

        governor.addSample (200.0, 180.0);
        EXPECT_EQ (animationDivider.load(), 1); // 200 ms: window still open
        governor.addSample (50.0, 45.0);
        EXPECT_EQ (animationDivider.load(), 2); // 90 % painting: doubled
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 4);
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 8);
        governor.addSample (250.0, 240.0);
        EXPECT_EQ (animationDivider.load(), 8); // at most 8
        governor.addSample (250.0, 50.0);       // 20 %
        EXPECT_EQ (animationDivider.load(), 7);
        governor.addSample (250.0, 100.0); // 40 %: no change
        EXPECT_EQ (animationDivider.load(), 7);
        governor.addSample (250.0, 150.0); // 60 %: one up
        EXPECT_EQ (animationDivider.load(), 8);
        governor.addSample (0.0, 100.0); // no wall time: ignored
        animationDivider = 3;
    }
    EXPECT_EQ (animationDivider.load(), 1);
}

TEST (GpuStarvationDetector, DetachesAfterSustainedStarvation)
{
    const VirodadTest::CapturingLogger log;
    Virodad::GpuStarvationDetector detector;
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE (detector.addSample (100.0, 80.0, true));
    EXPECT_FALSE (detector.addSample (100.0, 10.0, true));  // light sample: 2400 - 200
    EXPECT_FALSE (detector.addSample (100.0, 80.0, true));  // 2300
    EXPECT_FALSE (detector.addSample (100.0, 80.0, false)); // detached context clears
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE (detector.addSample (100.0, 80.0, true));
    EXPECT_TRUE (detector.addSample (100.0, 80.0, true));
    EXPECT_FALSE (detector.addSample (100.0, 80.0, true)); // starts over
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
    const auto frames = Virodad::GuiLoadMonitor::paintFramesTotal.load();
    Virodad::MainWindowPaintMeter meter;
    meter.endFrame(); // nothing open
    EXPECT_EQ (Virodad::GuiLoadMonitor::paintFramesTotal.load(), frames);
    meter.beginFrame();
    juce::Thread::sleep (2);
    meter.endFrame();
    EXPECT_EQ (Virodad::GuiLoadMonitor::paintFramesTotal.load(), frames + 1);
    EXPECT_GT (Virodad::GuiLoadMonitor::paintMicrosTotal.load(), 0);
}
} // namespace
