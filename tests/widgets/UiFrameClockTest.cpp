#include "support/DesktopWindows.h"
#include "widgets/UiFrameClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Virodad::UiFrameClock;

// Passes driven by hand at chosen times; the clock's own timer never fires
// because the tests do not run the message loop.
struct ClockFixture : ::testing::Test
{
    UiFrameClock clock;
    std::vector<double> runs;

    void SetUp() override { Virodad::animationDivider = 1; }
    void TearDown() override { Virodad::animationDivider = 1; }

    void passes (double from, double to, double step)
    {
        for (double t = from; t <= to + 1e-9; t += step)
            clock.tick (t);
    }
};

TEST_F (ClockFixture, FirstRunOneIntervalAfterFirstSightThenKeepsItsPeriod)
{
    std::vector<double> times;
    double now = 0;
    auto handle = clock.addEntry (50, nullptr, false, [&] { times.push_back (now); });
    for (now = 100; now <= 1100; now += 16)
        clock.tick (now);
    ASSERT_FALSE (times.empty());
    EXPECT_EQ (times.front(), 164.0); // seen at 100, due at 150, first pass at or after: 164
    const double average = (times.back() - times.front()) / static_cast<double> (times.size() - 1);
    EXPECT_NEAR (average, 50.0, 1.0);
}

TEST_F (ClockFixture, AStallRunsOnceWithoutCatchingUp)
{
    int count = 0;
    auto handle = clock.addEntry (50, nullptr, false, [&] { ++count; });
    clock.tick (0);   // scheduled at 50
    clock.tick (50);  // runs; next 100
    clock.tick (300); // 200 ms late: once, next at 350
    clock.tick (340);
    EXPECT_EQ (count, 2);
    clock.tick (350);
    EXPECT_EQ (count, 3);
}

TEST_F (ClockFixture, EntriesRunInRegistrationOrderAndAbortStopsThePass)
{
    std::vector<int> order;
    auto a = clock.addEntry (10, nullptr, false, [&] { order.push_back (1); });
    auto b = clock.addEntry (10, nullptr, false,
                             [&]
                             {
                                 order.push_back (2);
                                 if (order.size() < 4)
                                     clock.abortCurrentTick();
                             });
    auto c = clock.addEntry (10, nullptr, false, [&] { order.push_back (3); });
    clock.tick (0);
    clock.tick (10); // 1, 2, aborted before 3
    clock.tick (20); // 1, 2, 3
    EXPECT_EQ (order, (std::vector<int>{1, 2, 1, 2, 3}));
}

TEST_F (ClockFixture, DividedEntriesAreThinned)
{
    int count = 0;
    auto handle = clock.addEntry (16, nullptr, true, [&] { ++count; });
    Virodad::animationDivider = 3;
    passes (0, 16 * 12, 16); // scheduled at 0, due 12 times
    EXPECT_EQ (count, 4);
    Virodad::animationDivider = 0;
    count = 0;
    passes (16 * 13, 16 * 18, 16);
    EXPECT_EQ (count, 6);
}

TEST_F (ClockFixture, OwnerBoundEntriesSkipWhileHiddenAndYieldToInput)
{
    juce::Component hidden; // never on screen: not showing
    int ownedRuns = 0, freeRuns = 0;
    auto owned = clock.addEntry (16, &hidden, false, [&] { ++ownedRuns; });
    auto freeEntry = clock.addEntry (16, nullptr, false, [&] { ++freeRuns; });
    passes (0, 160, 16);
    EXPECT_EQ (ownedRuns, 0);
    EXPECT_EQ (freeRuns, 10);
    EXPECT_EQ (clock.getInputYieldCount(), 0u);

    // A deleted owner makes its entry skip for good.
    {
        auto temporary = std::make_unique<juce::Component>();
        auto gone = clock.addEntry (16, temporary.get(), false, [&] { ADD_FAILURE(); });
        temporary.reset();
        passes (176, 240, 16);
    }
}

TEST_F (ClockFixture, BusyPassesMakeOwnerBoundEntriesYieldTwiceInARow)
{
    // Shown on the desktop so the owner counts as showing.
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    juce::Component owner;
    owner.setBounds (0, 0, 20, 20);
    owner.addToDesktop (0);
    owner.setVisible (true);
    if (!owner.isShowing())
        GTEST_SKIP() << "no display";

    int ownedRuns = 0, freeRuns = 0;
    auto owned = clock.addEntry (16, &owner, false, [&] { ++ownedRuns; });
    auto freeEntry = clock.addEntry (16, nullptr, false, [&] { ++freeRuns; });
    clock.setBusyPredicate ([] { return true; });
    passes (0, 16 * 9, 16); // 9 due runs
    EXPECT_EQ (freeRuns, 9);
    EXPECT_EQ (ownedRuns, 3);
    EXPECT_EQ (clock.getInputYieldCount(), 6u);
    clock.setBusyPredicate ({});
    owner.removeFromDesktop();
}

TEST_F (ClockFixture, RegistrationAndRemovalInsideCallbacks)
{
    int inner = 0;
    UiFrameClock::EntryHandle late;
    UiFrameClock::EntryHandle self;
    auto adder = clock.addEntry (10, nullptr, false,
                                 [&]
                                 {
                                     if (late.isEmpty())
                                         late = clock.addEntry (10, nullptr, false, [&] { ++inner; });
                                     self.reset(); // removes itself while running
                                 });
    self = std::move (adder);
    clock.tick (0);
    clock.tick (10); // adder runs, adds "late", removes itself
    EXPECT_EQ (inner, 0);
    EXPECT_EQ (clock.getNumEntriesForTesting(), 1u); // compacted after the pass
    clock.tick (20);                                 // late seen: due at 30
    EXPECT_EQ (inner, 0);
    clock.tick (30);
    EXPECT_EQ (inner, 1);
}

struct CountingTimer : Virodad::UiClockedTimer
{
    using UiClockedTimer::UiClockedTimer;
    int fired = 0;
    std::function<void()> onFire;
    void timerCallback() override
    {
        ++fired;
        if (onFire)
            onFire();
    }
};

TEST (UiClockedTimer, IntervalsAndDrivers)
{
    CountingTimer timer;
    timer.startTimerHz (7);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 142);
    timer.startTimer (0);
    EXPECT_EQ (timer.getTimerInterval(), 1);
    timer.startTimerHz (0);
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST (UiClockedTimer, RunsOnTheClockAndSurvivesItsDestruction)
{
    CountingTimer timer;
    {
        UiFrameClock clock;
        timer.startTimer (10);
        clock.tick (0);
        clock.tick (10);
        EXPECT_EQ (timer.fired, 1);

        // Destroying the timer's own registration from inside its callback.
        timer.onFire = [&] { timer.stopTimer(); };
        clock.tick (20);
        EXPECT_EQ (timer.fired, 2);
        EXPECT_FALSE (timer.isTimerRunning());
        clock.tick (30);
        EXPECT_EQ (timer.fired, 2);
        timer.onFire = {};
        timer.startTimer (10);
    }
    // The clock is gone: still running, never fired again, until restarted.
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (UiFrameClock::getCurrent(), nullptr);
}

TEST (UiClockedTimer, WithoutAClockItUsesItsOwnTimer)
{
    CountingTimer timer;
    timer.startTimer (5);
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (timer.fired == 0 && juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_GT (timer.fired, 0);
    timer.stopTimer();
}

TEST (UiClockedTimer, ModeTwoWithoutOwnerIsFreeButDivided)
{
    UiFrameClock clock;
    Virodad::animationDivider = 2;
    CountingTimer timer (nullptr, Virodad::UiClockedTimer::ownerBoundDivided);
    timer.startTimer (10);
    clock.setBusyPredicate ([] { return true; });
    for (int t = 0; t <= 80; t += 10)
        clock.tick (t); // 8 due runs
    EXPECT_EQ (timer.fired, 4);
    EXPECT_EQ (clock.getInputYieldCount(), 0u);
    Virodad::animationDivider = 1;
}
} // namespace

namespace
{
int runsWithin (double ms, const int& counter)
{
    const int before = counter;
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return counter - before;
}

// On a window the passes come with the display's refreshes (the clock's own
// timer rests); taken off the window, or no longer following, the clock's
// timer runs the entries again; a followed component that is deleted leaves
// the clock on its timer.
TEST (UiFrameClockDisplay, PassesFollowTheWindowsRefreshAndTheTimerOffIt)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    auto window = std::make_unique<juce::Component>();
    window->setBounds (0, 0, 40, 40);
    window->addToDesktop (0);
    window->setVisible (true);
    if (window->getPeer() == nullptr)
        GTEST_SKIP() << "no display";

    UiFrameClock clock;
    int runs = 0;
    auto entry = clock.addEntry (1, nullptr, false, [&] { ++runs; });
    EXPECT_FALSE (clock.isFollowingDisplay());
    EXPECT_GT (runsWithin (300, runs), 5); // its own timer

    clock.followDisplayOf (window.get());
    EXPECT_TRUE (clock.isFollowingDisplay());
    const int onDisplay = runsWithin (500, runs);
    EXPECT_GT (onDisplay, 10);
    EXPECT_LT (onDisplay, 45); // at most about 60 passes a second, never each refresh of a fast one

    // The window goes without a word to its component: the clock's timer
    // notices the refreshes stopped.
    window->removeFromDesktop();
    EXPECT_GT (runsWithin (700, runs), 5);
    EXPECT_FALSE (clock.isFollowingDisplay());

    window->addToDesktop (0);
    EXPECT_TRUE (clock.isFollowingDisplay());
    EXPECT_GT (runsWithin (300, runs), 5);

    window.reset();
    EXPECT_FALSE (clock.isFollowingDisplay());
    EXPECT_GT (runsWithin (300, runs), 5);
}
} // namespace
