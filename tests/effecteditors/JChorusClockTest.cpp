#include "effecteditors/JChorusInternalEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
// The view's clock step as the UI clock makes it.
struct ClockedChorusView : JChorusVisualizer
{
    bool tick() { return advance(); }
};

// The phases move by the time since the previous tick, however long that was:
// a tick 0.7 s after the last one moves the CE-1 voice by 0.7 cycles at 1 Hz.
TEST (JChorusClock, ThePhasesMoveByTheWholeTimeSinceThePreviousTick)
{
    ClockedChorusView view;
    view.setValues (4, 0.5f, 0.5f, 0.5f, 1.0f);
    view.tick(); // the first tick has no previous one
    const float before = view.computeVoices().voices.at (0).phase;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::this_thread::sleep_for (std::chrono::milliseconds (700));
    view.tick();
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const float after = view.computeVoices().voices.at (0).phase;
    const double moved = std::fmod (after - before + 1.0, 1.0);
    EXPECT_NEAR (moved, std::fmod (elapsed, 1.0), 0.02);
}
} // namespace
