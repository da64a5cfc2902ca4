// The running window measures its own painting and how late input reaches
// it, whatever renders it, and reports both over the control command.

#include "shell/ProjectWindowFixture.h"
#include "widgets/GuiLoadWake.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Load", "global": {"bpm": 133.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 27,
  "tracks": [
    {"trackId": 19, "index": 0, "type": 1, "name": "Take",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class GuiLoad : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (GuiLoad, TheSoftwareRenderedWindowReportsItsFramesAndInputLatency)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_FALSE (shell->isOpenGlAttached());
    juce::var data;
    // The mouse wanders over the window while it repaints.
    const bool measured = pumpMessagesUntil (
        [&]
        {
            static int step = 0;
            pointer (*shell, {100.0f + (float) (++step % 200), 300.0f}, {});
            shell->repaint();
            data = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
            return static_cast<double> (data["framesPerSecond"]) > 0.0 && static_cast<int> (data["inputSamples"]) > 0;
        },
        5000);
    EXPECT_TRUE (measured) << juce::JSON::toString (data);
    EXPECT_EQ (data["renderer"].toString(), shell->describeRenderer());
    EXPECT_GE (static_cast<double> (data["busyFraction"]), 0.0);
    EXPECT_LE (static_cast<double> (data["busyFraction"]), 1.0);
}
} // namespace

namespace
{
// A window that paints nothing and hears nothing stops sampling at full rate
// and drops its pointer meter (and with it the desktop's mouse poll); the
// next paint wakes both, and what follows is measured as before.
TEST_F (GuiLoad, AnIdleWindowRestsItsSamplingAndTheNextPaintWakesIt)
{
    ASSERT_TRUE (openWindow (project));
    // The window settles (the load's status text and the like paint once more),
    // then stays at rest while nothing paints.
    bool settled = false;
    for (int attempt = 0; attempt < 6 && !settled; ++attempt)
    {
        if (!pumpMessagesUntil ([] { return Virodad::countRestingGuiLoadMonitors() == 1; }, 8000))
            break;
        const auto framesAtRest = Virodad::GuiLoadMonitor::paintFramesTotal.load();
        pumpMessages (1200);
        settled = Virodad::GuiLoadMonitor::paintFramesTotal.load() == framesAtRest;
        if (settled)
        {
            EXPECT_EQ (Virodad::countRestingGuiLoadMonitors(), 1) << "nothing painted, nothing to measure";
        }
    }
    ASSERT_TRUE (settled);
    const auto atRest = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
    EXPECT_EQ (static_cast<double> (atRest["framesPerSecond"]), 0.0) << juce::JSON::toString (atRest);

    shell->repaint();
    EXPECT_TRUE (pumpMessagesUntil ([] { return Virodad::countRestingGuiLoadMonitors() == 0; }, 300));
    juce::var data;
    const bool measured = pumpMessagesUntil (
        [&]
        {
            static int step = 0;
            pointer (*shell, {100.0f + (float) (++step % 200), 300.0f}, {});
            shell->repaint();
            data = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
            return static_cast<double> (data["framesPerSecond"]) > 0.0 && static_cast<int> (data["inputSamples"]) > 0;
        },
        3000);
    EXPECT_TRUE (measured) << juce::JSON::toString (data);
    EXPECT_EQ (Virodad::countRestingGuiLoadMonitors(), 0);
}
} // namespace
