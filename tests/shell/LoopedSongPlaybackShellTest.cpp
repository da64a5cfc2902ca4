// A song opened from its file and played with the loop switched on but no
// loop end of its own: it repeats as a whole at the song end instead of
// stopping there, and the window's transport keeps playing with it. Switched
// off, the song stops at its end, also past a loop end drawn on the ruler.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// 240 BPM: the one bar of notes, and so the song, ends after one second. The
// file has the loop switched on and no loop range.
constexpr const char* loopedSongFile = R"({
  "version": 1, "projectTitle": "Looped", "global": {"bpm": 240.0, "beatsPerBar": 4, "beatUnit": 4,
    "isLoopingEnabled": true},
  "nextContentId": 90, "nextTrackId": 50,
  "tracks": [{"trackId": 47, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
              "contentIds": [83]}],
  "contents": [{"id": 83, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "lengthIsManual": true, "notesData": [{"note": 40, "start": 0.0, "duration": 2.0, "velocity": 90}]}]
})";

class LoopedSongPlayback : public VirodadTest::ProjectWindowFixture
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 480;

    void SetUp() override
    {
        ASSERT_TRUE (openWindow (loopedSongFile));
        engine.prepareToPlay (rate, blockSize);
    }

    // Blocks as the audio device takes them, between message-loop passes.
    void playFor (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const int blocks = (int)std::lround (seconds * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            if (b % 10 == 0)
                pumpMessages (1);
        }
        pumpMessages (30);
    }
    double engineSeconds() const { return (double)engine.positionSamples.load() / rate; }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }

    // Drags a loop range out on the arrangement's ruler, as the user draws one.
    void drawLoop (double startBeat, double endBeat)
    {
        auto& bar = shell->getArrangementPanel().getRulerLanes().loopBar;
        const double ppb = shell->getArrangementPanel().getPixelsPerBeat();
        const auto at = [&] (double beat) { return juce::Point<float> ((float)(beat * ppb) + 0.5f, bar.getHeight() * 0.5f); };
        press (bar, at (startBeat));
        dragTo (bar, at ((startBeat + endBeat) * 0.5));
        dragTo (bar, at (endBeat));
        release (bar, at (endBeat));
        pumpMessages (10);
    }
};

TEST_F (LoopedSongPlayback, TheSongEndWrapsWhileTheLoopIsOnAndStopsWhileItIsOff)
{
    // Played 0.75 s, then on to 1.4 s; the song ends at 1 s, a drawn loop end lies at 0.5 s.
    struct Case
    {
        const char* how;
        bool loopOn;
        double loopEndBeat; // drawn on the ruler; -1 none
        double secondsAtMid;
        bool playingAtEnd;
        double secondsAtEnd; // while still playing
    };
    const Case cases[] = {
        {"loop on, no end: the song goes round", true, -1.0, 0.75, true, 0.4},
        {"loop off, no end: the song stops at its end", false, -1.0, 0.75, false, 0.0},
        {"loop on, an end: the range goes round", true, 2.0, 0.25, true, 0.4},
        {"loop off, an end: played past it to the song end", false, 2.0, 0.75, false, 0.0},
    };
    auto& toolbar = shell->getToolbar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        if (c.loopEndBeat >= 0.0 && state().project.loopEndBeat < 0.0)
            drawLoop (0.0, c.loopEndBeat);
        if (state().project.isLoopingEnabled != c.loopOn)
            click (toolbar.loopButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.loopEnabled.load() == c.loopOn; }, 3000));
        ASSERT_EQ (state().project.isLoopingEnabled, c.loopOn);
        ASSERT_NEAR (state().project.loopEndBeat, c.loopEndBeat, 1e-9) << "the range outlives the switch";

        const auto passes = engine.songEndPasses.load();
        click (toolbar.returnToStartButton);
        click (toolbar.playPauseButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
        playFor (0.75);
        ASSERT_TRUE (engine.playing.load());
        EXPECT_NEAR (engineSeconds(), c.secondsAtMid, 0.011);
        playFor (0.65);

        EXPECT_EQ (engine.playing.load(), c.playingAtEnd);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return state().transport.playing == c.playingAtEnd; }, 3000))
            << "the store follows the engine";
        const bool rangeLoops = c.loopOn && c.loopEndBeat >= 0.0;
        EXPECT_EQ (engine.songEndPasses.load() - passes, rangeLoops ? 0u : 1u) << "one pass through the song end";
        if (c.playingAtEnd)
        {
            EXPECT_NEAR (engineSeconds(), c.secondsAtEnd, 0.011);
            EXPECT_FALSE (engine.stoppedAtEnd.load());
            // The toolbar says so too, however long the window looks.
            pumpMessages (60);
            EXPECT_TRUE (toolbar.playingShown) << "the play button shows pause";
            EXPECT_TRUE (shell->getStatusLabel().getText().endsWith ("Playing...")) << shell->getStatusLabel().getText();
            EXPECT_TRUE (state().transport.playing);
            if (c.loopEndBeat < 0.0)
                screenshot ("looped_song_after_wrap");
        }
        click (toolbar.stopButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load() && !state().transport.playing; }, 3000));
    }
}
} // namespace
