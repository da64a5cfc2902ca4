// Started with "--exit-after-play", the window asks to quit once the song has
// played to its end, and only then: a stop by the user is not the end. The
// clock pass that asks to quit runs nothing after that step.

#include "Common/AppLog.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Short", "global": {"bpm": 240.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 80, "nextTrackId": 70,
  "tracks": [{"trackId": 63, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
              "contentIds": [71]}],
  "contents": [{"id": 71, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "lengthIsManual": true, "notesData": [{"note": 40, "start": 0.0, "duration": 2.0, "velocity": 90}]}]
})";

class ExitAfterPlay : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        engine.prepareToPlay (48000.0, 480);
        previousLog = Virodad::AppLog::getLogFile();
        Virodad::AppLog::setLogFile (home.getChildFile ("run.log"));
    }
    void TearDown() override
    {
        Virodad::AppLog::setLogFile (previousLog);
        ProjectWindowFixture::TearDown();
    }
    int exitLines() const
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (home.getChildFile ("run.log").loadFileAsString()))
            n += line.contains ("Playback finished, exiting...") ? 1 : 0;
        return n;
    }
    // Blocks as the audio device takes them, between message-loop passes, until
    // the song has played to its end once: the engine stops there by itself, or,
    // with the loop switched on (the default), goes round and the user stops it.
    bool playToTheEnd()
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        const auto passes = engine.songEndPasses.load();
        for (int b = 0; b < 2000 && engine.playing.load() && engine.songEndPasses.load() == passes; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            if (b % 10 == 0)
                pumpMessages (1);
        }
        if (engine.songEndPasses.load() == passes)
            return false;
        if (engine.playing.load())
        {
            pumpMessages (30); // the window sees the song going round
            click (shell->getToolbar().stopButton);
        }
        return !engine.playing.load();
    }
    juce::File previousLog;
};

TEST_F (ExitAfterPlay, TheWindowAsksToQuitOnceTheSongHasPlayedToItsEnd)
{
    struct Case
    {
        const char* how;
        bool exitAfterPlay, stopByHand;
        int exits;
    };
    const Case cases[] = {
        {"without the option, the song ends", false, false, 0},
        {"with the option, the user stops", true, true, 0},
        {"with the option, the song ends", true, false, 1},
        {"with the option asked once, the song ends again", false, false, 0},
    };
    auto& toolbar = shell->getToolbar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        if (c.exitAfterPlay)
            engine.exitAfterPlay.store (true);
        const int before = exitLines();
        click (toolbar.returnToStartButton);
        click (toolbar.playPauseButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
        if (c.stopByHand)
        {
            click (toolbar.stopButton);
            ASSERT_FALSE (engine.playing.load());
        }
        else
        {
            ASSERT_TRUE (playToTheEnd()) << "the song did not end";
        }
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getStore().getState().transport.playing; }, 3000));
        pumpMessages (300); // a few clock passes
        EXPECT_EQ (exitLines() - before, c.exits);
    }
    EXPECT_FALSE (engine.exitAfterPlay.load()) << "asked once";
}

TEST_F (ExitAfterPlay, TheClockPassThatAsksToQuitRunsNoFurtherTask)
{
    // One entry before the shell's tasks and one after them, on the same schedule:
    // the late one may see the quit asked only in a pass the early one saw it in.
    auto& clock = shell->getFrameClock();
    bool earlySawQuit = false, lateSawQuit = false, lateRanInTheQuittingPass = false;
    auto early = clock.addEntry (1, nullptr, false, [&] { earlySawQuit = exitLines() > 0; }, "test.early");
    shell->registerUiClockTasks();
    auto late = clock.addEntry (1, nullptr, false,
                                [&]
                                {
                                    if (lateSawQuit || exitLines() == 0)
                                        return;
                                    lateSawQuit = true;
                                    lateRanInTheQuittingPass = !earlySawQuit;
                                },
                                "test.late");
    engine.exitAfterPlay.store (true);
    auto& toolbar = shell->getToolbar();
    click (toolbar.returnToStartButton);
    click (toolbar.playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    ASSERT_TRUE (playToTheEnd()) << "the song did not end";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lateSawQuit; }, 5000)) << "no quit asked";
    EXPECT_FALSE (lateRanInTheQuittingPass);
}
} // namespace
