// The running window measures its own painting and how late input reaches
// it, whatever renders it, and reports both over the control command.

#include "platform/UserInputQueue.h"
#include "shell/ProjectWindowFixture.h"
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
            pointer (*shell, {100.0f + (float)(++step % 200), 300.0f}, {});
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
// The load is measured all the time, also while nothing paints: the first
// window after a quiet spell covers only its own half second, so one frame
// painted then counts as about two frames a second, not a fraction of one.
TEST_F (GuiLoad, TheWindowAfterAQuietSpellCoversOnlyItsOwnHalfSecond)
{
    ASSERT_TRUE (openWindow (project));
    bool quiet = false;
    for (int attempt = 0; attempt < 8 && !quiet; ++attempt)
    {
        const auto framesBefore = Virodad::GuiLoadMonitor::paintFramesTotal.load();
        pumpMessages (2500);
        quiet = Virodad::GuiLoadMonitor::paintFramesTotal.load() == framesBefore;
    }
    ASSERT_TRUE (quiet) << "the window never stopped painting";
    const auto atRest = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
    EXPECT_EQ (static_cast<double> (atRest["framesPerSecond"]), 0.0) << juce::JSON::toString (atRest);

    shell->repaint();
    juce::var data;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            data = shell->executeControlCommand ("ui.getGuiLoad", juce::var (new juce::DynamicObject()))["data"];
            return static_cast<double> (data["framesPerSecond"]) > 0.0;
        },
        2000));
    EXPECT_GT (static_cast<double> (data["framesPerSecond"]), 1.5) << juce::JSON::toString (data);
}
} // namespace
