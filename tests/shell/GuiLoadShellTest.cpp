// The running window measures its own painting and how late input reaches
// it, whatever renders it, and reports both over the control command.

#include "shell/ProjectWindowFixture.h"
#include "widgets/GuiLoadWake.h"
#include "widgets/GuiLoadMonitor.h"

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
// A window that paints nothing and hears nothing samples its load at the
// window's length; the next mouse event or paint brings the full rate back at
// once, and what follows is measured as before.
TEST_F (GuiLoad, AnIdleWindowRestsItsSamplingAndInputOrAPaintWakesIt)
{
    ASSERT_TRUE (openWindow (project));
    // The window settles (the load's status text and the like paint once more),
    // then stays at rest while nothing paints.
    const auto settle = [&]
    {
        for (int attempt = 0; attempt < 6; ++attempt)
        {
            if (!pumpMessagesUntil ([] { return Virodad::countRestingGuiLoadMonitors() == 1; }, 8000))
                return false;
            const auto framesAtRest = Virodad::GuiLoadMonitor::paintFramesTotal.load();
            pumpMessages (1200);
            if (Virodad::GuiLoadMonitor::paintFramesTotal.load() == framesAtRest)
                return Virodad::countRestingGuiLoadMonitors() == 1;
        }
        return false;
    };
    ASSERT_TRUE (settle());
    const auto atRest = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
    EXPECT_EQ (static_cast<double> (atRest["framesPerSecond"]), 0.0) << juce::JSON::toString (atRest);

    // A pointer move over the window, nothing repainted.
    pointer (*shell, {140.0f, 300.0f}, {});
    EXPECT_EQ (Virodad::countRestingGuiLoadMonitors(), 0) << "the move itself wakes it";
    ASSERT_TRUE (settle());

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
