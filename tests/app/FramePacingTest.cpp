/*
 * Checks the arithmetic that paces repainting and sizes the main window, using plain numbers with
 * no window or display needed. The pacing tests feed paint times, refresh rates and paint shares
 * to FramePacing and compare the swap interval and yield it picks. The window tests pass requested
 * sizes and made-up displays to the sizing functions.
 */
#include "app/FramePacing.h"
#include "app/MainWindowSize.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::FramePacing;

// A rise goes straight to the needed interval, 1 to 6 for a 40 ms paint, while a fall takes one
// step per call, 4 to 3.
TEST (FramePacing, SwapIntervalRisesWithPaintTimeAndFallsOneStepAtATime)
{
    EXPECT_EQ (FramePacing::nextSwapInterval (1, 10.0, 60.0), 2); // 10 / 0.45 / 16.67 = 1.33
    EXPECT_EQ (FramePacing::nextSwapInterval (1, 40.0, 60.0), 6); // 5.33
    EXPECT_EQ (FramePacing::nextSwapInterval (4, 3.0, 60.0), 3);  // relaxed 1 < 4
    EXPECT_EQ (FramePacing::nextSwapInterval (2, 3.0, 60.0), 1);
    EXPECT_EQ (FramePacing::nextSwapInterval (1, 3.0, 60.0), 1);
    // By the rule for rising, 7 / 0.45 / 16.67 = 0.93 would allow interval 1. Falling is judged
    // more strictly, which keeps the interval from flipping back and forth near the limit.
    EXPECT_EQ (FramePacing::nextSwapInterval (2, 7.0, 60.0), 2);  // relaxed ceil(1.17) = 2 stays
    EXPECT_EQ (FramePacing::nextSwapInterval (1, 10.0, 0.0), 2);  // no refresh rate: 60 Hz
    EXPECT_EQ (FramePacing::nextSwapInterval (3, 0.0, 60.0), 3);  // no paints measured
}

TEST (FramePacing, TheDisplaysRefreshRateSetsTheFrameBudget)
{
    // A 10 ms paint from interval 1: needed = ceil (10 / 0.45 / (1000 / hz)).
    struct Case
    {
        std::optional<double> reported;
        double assumedHz;
        int interval;
    };
    // Rates of 1 Hz and below, negative ones and a missing one are replaced by 60 Hz, while 1.5 Hz
    // is kept. At 1.5 Hz a frame lasts 667 ms, so the 10 ms paint fits easily into one.
    const Case cases[] = {
        {60.0, 60.0, 2},        // 1.33
        {120.0, 120.0, 3},      // 2.67
        {144.0, 144.0, 4},      // 3.2
        {75.0, 75.0, 2},        // 1.67
        {30.0, 30.0, 1},        // 0.67
        {240.0, 240.0, 6},      // 5.33
        {1.5, 1.5, 1},          // a slow but real rate is taken as it stands
        {std::nullopt, 60.0, 2}, // none reported
        {0.0, 60.0, 2},
        {1.0, 60.0, 2},
        {-59.9, 60.0, 2},
    };
    for (const auto& c : cases)
    {
        const double hz = FramePacing::refreshRateOrDefault (c.reported);
        EXPECT_DOUBLE_EQ (hz, c.assumedHz) << c.assumedHz;
        EXPECT_EQ (FramePacing::nextSwapInterval (1, 10.0, hz), c.interval) << c.assumedHz;
    }
    // At 144 Hz a 3 ms paint still needs a frame and a half: interval 2 holds.
    EXPECT_EQ (FramePacing::nextSwapInterval (2, 3.0, 144.0), 2);
    EXPECT_EQ (FramePacing::nextSwapInterval (2, 3.0, 60.0), 1);
}

TEST (FramePacing, YieldFollowsThePaintShare)
{
    // From zero a high paint share starts the yield at 4 ms. A share of 0.3 shrinks it by a
    // quarter, 10 to 7.5, and drops a small one to zero; 0.4 leaves it alone. Growth stops at 250
    // ms, and a negative share changes nothing.
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (0.0, 0.9), 4.0);
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (1.0, 0.3), 0.0);
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (10.0, 0.3), 7.5);
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (10.0, 0.4), 10.0);
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (200.0, 0.9), 250.0);
    EXPECT_DOUBLE_EQ (FramePacing::nextYieldMs (10.0, -1.0), 10.0);
    // Leaving zero is logged, and so is the jump from 4 to 30, but not the smaller step from 4 to
    // 10.
    EXPECT_TRUE (FramePacing::yieldChangeIsLogged (0.0, 4.0));
    EXPECT_FALSE (FramePacing::yieldChangeIsLogged (4.0, 10.0));
    EXPECT_TRUE (FramePacing::yieldChangeIsLogged (4.0, 30.0));

    bool swap = true, yield = true;
    // The switch is read regardless of case and trailing blanks. Naming one mechanism turns the
    // other off.
    FramePacing::readPacingSwitch ("YIELD ", swap, yield);
    EXPECT_FALSE (swap);
    EXPECT_TRUE (yield);
    FramePacing::readPacingSwitch ("both", swap, yield);
    EXPECT_TRUE (swap && yield);
}

TEST (MainWindowSize, RequestWithinTheUserArea)
{
    const juce::Rectangle<int> fhd (0, 0, 1920, 1040);
    // A request of 0 means the default size, 1400 wide; its height is held to the area's 1040.
    EXPECT_EQ (Virodad::mainWindowSize (0, 0, fhd), juce::Rectangle<int> (1400, 1040));
    // Small requests are raised to 800 by 600.
    EXPECT_EQ (Virodad::mainWindowSize (640, 480, fhd), juce::Rectangle<int> (800, 600));
    EXPECT_EQ (Virodad::mainWindowSize (7680, 4320, {0, 0, 2560, 1400}), juce::Rectangle<int> (2560, 1400));
    // An empty area sets no upper limit, so the request passes unchanged.
    EXPECT_EQ (Virodad::mainWindowSize (7680, 4320, {}), juce::Rectangle<int> (7680, 4320));
    EXPECT_EQ (Virodad::savedWindowSize (3000, 2000, fhd), juce::Rectangle<int> (1920, 1040));
    EXPECT_EQ (Virodad::savedWindowSize (300, 200, fhd), juce::Rectangle<int> (800, 600));
}

// The user area the main window is sized in: the display the window overlaps
// most, else the main display.
TEST (MainWindowSize, TheDisplayTheWindowOverlapsMostGivesTheArea)
{
    juce::Displays::Display left, right;
    left.isMain = true;
    right.isMain = false;
    left.totalArea = {0, 0, 1920, 1080};
    left.userArea = {0, 0, 1920, 1040};
    right.totalArea = {1920, 0, 2560, 1440};
    right.userArea = {1920, 0, 2560, 1400};
    const juce::Array<juce::Displays::Display> displays{right, left}; // the main one listed last
    // The window spans x from 1800 to 2800: 120 pixels lie on the left display and 880 on the
    // right.
    EXPECT_EQ (Virodad::mainWindowUserArea (displays, {1800, 100, 1000, 800}), right.userArea) << "mostly on the right";
    EXPECT_EQ (Virodad::mainWindowUserArea (displays, {100, 100, 1000, 800}), left.userArea);
    // The main display is found by its flag, since taking the first one listed would give the
    // right display here.
    EXPECT_EQ (Virodad::mainWindowUserArea (displays, {9000, 9000, 10, 10}), left.userArea) << "on none: the main display";
    // The empty result fits mainWindowSize, which treats an empty area as no limit.
    EXPECT_EQ (Virodad::mainWindowUserArea ({}, {0, 0, 10, 10}), juce::Rectangle<int>()) << "no display known";
}
} // namespace
