/*
 * Checks the cloud badge, the flash over a block and the stack of toasts by painting them into
 * images and by moving time by hand. The flash fades in fixed steps, driven by tick directly or
 * through the UI frame clock. The toasts take their age from a replaceable millisecond source, so
 * no test has to sleep. A last test checks that both overlays ignore the mouse and stay on top.
 */
#include "widgets/CollabIndicators.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadCollab;

// Calls paint directly, so a component can be drawn without being visible or having a window. Its
// bounds must be set first, as the image takes its size from them.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

TEST (CloudBadge, StatusSetsVisibilityTooltipAndDot)
{
    CloudStatusBadge badge;
    badge.setBounds (0, 0, 26, 20);
    EXPECT_FALSE (badge.isVisible());
    badge.setStatus (2);
    EXPECT_TRUE (badge.isVisible());
    EXPECT_EQ (badge.getTooltip(), "Cloud: syncing...");
    // The dot is 0.46 x 20 = 9.2 px wide and touches the lower right corner, so its centre is 4.6
    // px in from both edges, which is pixel (21, 15).
    const float d = 0.46f * 20.0f;
    const auto dot = paintOf (badge).getPixelAt ((int)(26 - d / 2), (int)(20 - d / 2));
    EXPECT_EQ (dot.getARGB(), 0xff4fa3ffu);

    badge.setStatus (4); // cloud and ring, invisible dot
    const auto image = paintOf (badge);
    EXPECT_EQ (image.getPixelAt ((int)(26 - d / 2), (int)(20 - d / 2)).getARGB(), 0xff141418u);
    EXPECT_EQ (image.getPixelAt (8, 14).getARGB(), 0xffc4c4ccu);
    badge.setStatus (0);
    EXPECT_FALSE (badge.isVisible());
    EXPECT_TRUE (badge.getTooltip().isEmpty());
}

TEST (BlockFlash, FadesAndStopsAndDrawsNothingAtTheEnd)
{
    CollabBlockFlash flash;
    flash.setBounds (0, 0, 40, 30);
    flash.flash (1.0f);
    auto image = paintOf (flash);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffe06c4fu);
    // The border has the full colour while the inside has a quarter of it: 0.25 x 255 = 63.75,
    // rounded to 64.
    EXPECT_EQ (image.getPixelAt (20, 15).getAlpha(), juce::roundToInt (0.25f * 255.0f));
    EXPECT_TRUE (flash.isFading());
    // A tick takes off 0.06, so 16 ticks leave 0.04. The 17th would go below zero and has to stop
    // at exactly 0.
    for (int i = 0; i < 16; ++i)
        flash.tick();
    EXPECT_TRUE (flash.isFading());
    flash.tick();
    EXPECT_EQ (flash.getLevel(), 0.0f);
    EXPECT_FALSE (flash.isFading());
    flash.flash (0.001f);
    image = paintOf (flash);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ToastStack, AlphaRampsInAndOut)
{
    // The points fit a rise over the first 0.15 s, a full stretch, and a fall over the last 0.5 s
    // that reaches zero at 4 s.
    EXPECT_FLOAT_EQ (CollabToastStack::alphaForAge (0.075f), 0.5f);
    EXPECT_FLOAT_EQ (CollabToastStack::alphaForAge (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (CollabToastStack::alphaForAge (3.75f), 0.5f);
    EXPECT_FLOAT_EQ (CollabToastStack::alphaForAge (4.0f), 0.0f);
}

TEST (ToastStack, KeepsTheNewestSevenAndDropsThemAfterFourSeconds)
{
    juce::uint32 now = 1000;
    CollabToastStack stack;
    // The stack reads the test's variable through this function, so changing now is enough to age
    // the toasts.
    stack.nowMs = [&now] { return now; };
    stack.setBounds (0, 0, 290, 200);
    for (int i = 0; i < 8; ++i)
    {
        stack.push ("toast " + juce::String (i), juce::Colours::green);
        now += 10;
    }
    ASSERT_EQ (stack.getToasts().size(), 7u);
    EXPECT_EQ (stack.getToasts().front().text, "toast 1");
    EXPECT_TRUE (stack.isTicking());
    // Tops are 46 px apart, counted upwards from the bottom. The list stops after the first one
    // above the edge, so seven toasts give five positions.
    EXPECT_EQ (CollabToastStack::toastTops (200, 7), (std::vector<int>{150, 104, 58, 12, -34}));

    // Toast 1, the oldest one left, was pushed at 1010 and is 3990 ms old at 5000. At 5100 the
    // newest, pushed at 1070, has reached 4030 ms, so the stack empties in one tick.
    now = 1000 + 4000; // the first toast is exactly 4 s old: kept until older
    stack.tick();
    EXPECT_EQ (stack.getToasts().size(), 7u);
    now += 100;
    stack.tick();
    EXPECT_TRUE (stack.getToasts().empty());
    EXPECT_FALSE (stack.isTicking());
}

TEST (ToastStack, ACounterWrapDoesNotAgeAToast)
{
    juce::uint32 now = 0xffffff00u;
    CollabToastStack stack;
    stack.nowMs = [&now] { return now; };
    stack.push ("wrap", juce::Colours::red);
    // now becomes 0x100, smaller than the push time. Unsigned subtraction still gives 0x200 = 512
    // ms, where comparing the two times directly would go wrong.
    now += 0x200; // wrapped past zero, 512 ms later
    stack.tick();
    EXPECT_EQ (stack.getToasts().size(), 1u);
}

// On the UI clock a refused edit's flash steps at 60 Hz: one step after a
// sixtieth of a second, gone after its 17 steps, well under a third of a second.
TEST (BlockFlash, StepsSixtyTimesASecondOnTheClock)
{
    Virodad::UiFrameClock clock;
    CollabBlockFlash flash;
    flash.setBounds (0, 0, 40, 30);
    flash.flash (1.0f);
    // The first tick sets the starting time and moves nothing; the second, 17.7 ms later, makes
    // one step.
    clock.tick (0.0);
    clock.tick (1000.0 / 60.0 + 1.0);
    EXPECT_FLOAT_EQ (flash.getLevel(), 1.0f - 0.06f);
    double now = 1000.0 / 60.0 + 1.0;
    // The limit of 1000 ms ends the loop even if the flash never fades. The 16 steps left after
    // the first finish at about 17.7 + 16 x 16.7 = 284 ms.
    while (flash.isFading() && now < 1000.0)
        clock.tick (now += 1000.0 / 60.0);
    EXPECT_FALSE (flash.isFading());
    EXPECT_LT (now, 300.0);
}
} // namespace

// Both collaboration overlays let every click through and stay above their siblings.
TEST (CollabOverlays, LetClicksThroughAndStayOnTop)
{
    VirodadCollab::CollabBlockFlash flash;
    VirodadCollab::CollabToastStack toasts;
    for (juce::Component* c : {(juce::Component*) &flash, (juce::Component*) &toasts})
    {
        // Both flags start as true, so the checks pass only if the call has written false.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        EXPECT_TRUE (c->isAlwaysOnTop());
    }
}
