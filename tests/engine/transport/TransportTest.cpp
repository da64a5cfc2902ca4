/*
 * Drives a HostAudioProcessor's transport by direct calls and checks where play, stop and seek
 * leave the playhead, how long the song is, what the play head reports and what a stop sends to
 * instruments. No test runs an audio callback: writing positionSamples stands in for time played,
 * and the position is read back in seconds. The fixture is built anew for each test, so a cursor,
 * loop or stop mode set in one does not reach the next. Instruments live on the test's stack and
 * are lent to a track by raw pointer, so they are detached before the test ends.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"
#include "Common/StopPlayheadMode.h"
#include "engine/support/RenderStandIns.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <gtest/gtest.h>

namespace
{
// An engine at 1000 Hz and 120 BPM in 4/4: a beat is 500 samples, a bar 2000.
class Transport : public ::testing::Test
{
protected:
    void SetUp() override { engine.prepareToPlay (1000.0, 64); }

    void seconds (double s) { engine.setPlayPositionSeconds (s); }
    // The divisor has to match the sample rate given in SetUp; 2500 samples read as 2.5 s.
    double position() const { return (double)engine.positionSamples.load() / 1000.0; }

    // Declared before the engine, so the scope is entered before the engine is built and left only
    // after it is destroyed.
    Virodad::TransportMutationScope sanctioned;
    HostAudioProcessor engine;
};

TEST_F (Transport, PlayWhilePlayingChangesNothing)
{
    seconds (3.0);
    engine.play();
    // Moves on from the 3000 where play began, so a second play that started over would show.
    engine.positionSamples.store (3500);
    engine.play();
    EXPECT_EQ (engine.positionSamples.load(), 3500);
    EXPECT_TRUE (engine.playing.load());
}

TEST_F (Transport, PlayResumesUnlessPastTheSongEnd)
{
    engine.songEndBeat = 16.0; // 8 s
    // 10 s lies past the 8 s end, so play starts again from zero instead of resuming.
    seconds (10.0);
    engine.play();
    EXPECT_EQ (position(), 0.0);
    EXPECT_DOUBLE_EQ (engine.songEnd.load(), 8.0);
    EXPECT_TRUE (engine.songEndValid.load());
    EXPECT_TRUE (engine.playStarted.load());

    engine.stopMode = HostAudioProcessor::stopStayWhereStopped;
    engine.stop();
    seconds (3.0);
    engine.play();
    EXPECT_EQ (position(), 3.0);
    // A seek while stopped leaves its target sample in pendingSeek; after play it is back to -1,
    // none waiting.
    EXPECT_EQ (engine.pendingSeek.load(), -1);
}

TEST_F (Transport, PlayStartsAtTheCursorWhenBeforeIt)
{
    // Beat 4 is 2 s, ahead of the playhead at 1 s, so play jumps forward to it.
    engine.playCursorBeat = 4.0;
    seconds (1.0);
    engine.play();
    EXPECT_EQ (position(), 2.0);
    EXPECT_DOUBLE_EQ (engine.playStartSeconds.load(), 2.0);
}

TEST_F (Transport, TwoStageStopGoesBackToThePlayStartThenToTheCursor)
{
    // The cursor lies behind the 2 s start, so play begins at 2 s and the two stops have different
    // targets. No stop mode is set: this is the engine's default.
    engine.playCursorBeat = 1.0; // 0.5 s
    seconds (2.0);
    engine.play();
    engine.positionSamples.store (5000);
    engine.stop();
    EXPECT_EQ (position(), 2.0);
    EXPECT_DOUBLE_EQ (engine.lastStopSeconds.load(), 5.0);
    EXPECT_TRUE (engine.transportDiscontinuity.load());
    EXPECT_FALSE (engine.playing.load());

    // Already stopped, so this second stop takes the playhead on to the cursor.
    engine.stop();
    EXPECT_EQ (position(), 0.5);
}

TEST_F (Transport, StopModes)
{
    struct Case
    {
        const char* name;
        double expected;
    };
    // Cursor at 0.5 s, play start at 2 s and stop at 5 s all differ, so the resulting position
    // tells which one the mode chose. An unknown name must still give a usable mode, here one that
    // returns to the play start.
    for (const auto& c : {Case{"ReturnToStart", 0.5}, Case{"StayWhereStopped", 5.0}, Case{"ReturnToPlayStart", 2.0},
                          Case{"no such mode", 2.0}})
    {
        engine.stopMode = Virodad::stopPlayheadModeFromText (c.name);
        engine.playCursorBeat = 1.0;
        seconds (2.0);
        engine.play();
        engine.positionSamples.store (5000);
        engine.stop();
        EXPECT_EQ (position(), c.expected) << c.name;
    }
    EXPECT_EQ (Virodad::stopPlayheadModeText (7), "TwoStage");
}

TEST_F (Transport, TheLoopStartIsTheStartPosition)
{
    // The range is in seconds. Play from 2.5 s, inside the loop, goes back to 1.5 s, and the stop
    // returns there too, not to zero.
    engine.loopState.setLoopRange (1.5, 3.0);
    engine.stopMode = HostAudioProcessor::stopReturnToStart;
    seconds (2.5);
    engine.play();
    EXPECT_EQ (position(), 1.5);
    engine.positionSamples.store (2900);
    engine.stop();
    EXPECT_EQ (position(), 1.5);
}

TEST_F (Transport, APreviewPlaysAndStopsAtZero)
{
    engine.loopState.markTrackPreview (4.0, 6.0, 99);
    // This mode alone would leave the playhead at 0.7 s, so ending at zero shows that the preview
    // overrides it.
    engine.stopMode = HostAudioProcessor::stopStayWhereStopped;
    seconds (3.0);
    engine.play();
    EXPECT_EQ (position(), 0.0);
    EXPECT_TRUE (engine.previewVoiceReset.load());

    engine.positionSamples.store (700);
    engine.stop();
    EXPECT_EQ (position(), 0.0);
    EXPECT_TRUE (engine.loopState.isPreviewMode()); // the preview's owner ends it
}

TEST_F (Transport, SeekingMarksAJumpOnlyWhilePlaying)
{
    engine.transportDiscontinuity.store (false);
    seconds (1.25);
    EXPECT_EQ (engine.pendingSeek.load(), 1250);
    EXPECT_FALSE (engine.transportDiscontinuity.load());
    engine.play();
    seconds (0.5);
    EXPECT_TRUE (engine.transportDiscontinuity.load());
}

TEST_F (Transport, SongEndRoundsUpToABarAndIsAtLeastOne)
{
    EXPECT_DOUBLE_EQ (engine.getSongLengthSeconds(), 2.0); // empty: the end of the first bar

    auto* track = engine.getTrack (0);
    auto* clip = new TrackContent();
    clip->startBeat = 4.0;
    clip->lengthBeats = 4.0; // ends on the bar line at beat 8
    track->contents.add (clip);
    // The length is asked for only after the edited clip has been published; the change below
    // follows the same order.
    track->publishClipSnapshot();
    EXPECT_DOUBLE_EQ (engine.getSongLengthSeconds(), 4.0);

    // A millionth of a beat past the bar line at beat 8 takes in the whole next bar: beat 12, or 6
    // s.
    clip->lengthBeats = 4.0 + 1e-6;
    track->publishClipSnapshot();
    EXPECT_DOUBLE_EQ (engine.getSongLengthSeconds(), 6.0);
}

TEST_F (Transport, ThePlayHeadFollowsTheMaps)
{
    engine.positionSamples.store (4500); // 4.5 s = beat 9 = bar 2 and a beat
    auto info = *engine.getPosition();
    EXPECT_DOUBLE_EQ (*info.getBpm(), 120.0);
    EXPECT_DOUBLE_EQ (*info.getPpqPosition(), 9.0);
    // Bars count from zero: beat 9 in 4/4 is in bar 2, which starts at beat 8.
    EXPECT_EQ (*info.getBarCount(), 2);
    EXPECT_DOUBLE_EQ (*info.getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_EQ (info.getTimeSignature()->numerator, 4);
    EXPECT_EQ (*info.getTimeInSamples(), 4500);
    EXPECT_FALSE (info.getIsPlaying());

    Virodad::MeterMap threeFour;
    threeFour.setPoints ({{0, 3, 4, 0}});
    // The sample position stays at 4500, but at 60 BPM 4.5 s is beat 4.5, and in 3/4 that falls in
    // bar 1, starting at beat 3.
    engine.publishMusicalTime (Virodad::TempoMap (60.0), threeFour);
    info = *engine.getPosition();
    EXPECT_DOUBLE_EQ (*info.getPpqPosition(), 4.5);
    EXPECT_EQ (*info.getBarCount(), 1);
    EXPECT_DOUBLE_EQ (*info.getPpqPositionOfLastBarStart(), 3.0);
    EXPECT_EQ (info.getTimeSignature()->numerator, 3);

    // While this flag is set the play head reports the offline position and playing state; the
    // live ones still say 4500 and stopped.
    engine.offlineRendering.store (true);
    engine.offlinePositionSamples.store (1000);
    engine.offlinePlaying.store (true);
    info = *engine.getPosition();
    EXPECT_EQ (*info.getTimeInSamples(), 1000);
    EXPECT_TRUE (info.getIsPlaying());
    engine.offlineRendering.store (false);
}

// Records what a stop does to a built-in instrument.
struct ListeningInstrument : InternalInstrumentProcessor
{
    void prepare (double, int) override {}
    // Counts the all-notes-off messages over all blocks received and leaves the audio untouched.
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        for (const auto m : midi)
            if (m.getMessage().isAllNotesOff())
                ++allNotesOff;
    }
    void reset() override { ++resets; }
    void clearModulation() override { ++cleared; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Listening"; }

    int allNotesOff = 0, resets = 0, cleared = 0;
};

TEST_F (Transport, StopSilencesEveryInstrument)
{
    ListeningInstrument instrument;
    auto* track = engine.getTrack (2);
    track->builtInInstrument = &instrument;
    engine.play();
    engine.stop();
    // The instrument is destroyed before the fixture's engine, so the track must let go of it
    // first.
    track->builtInInstrument = nullptr;

    // One for each of the 16 MIDI channels.
    EXPECT_EQ (instrument.allNotesOff, 16);
    EXPECT_EQ (instrument.resets, 1);
    EXPECT_EQ (instrument.cleared, 1);
}

// Every instrument gets the silencing messages at every stop, in a buffer of
// its own: one that empties what it is given takes them from nobody else.
TEST_F (Transport, EachStopSilencesEveryInstrumentWithItsOwnCopyOfTheMessages)
{
    VirodadTest::MessageKeepingInstrument first, second;
    engine.getTrack (1)->builtInInstrument = &first;
    engine.getTrack (4)->builtInInstrument = &second;
    for (int stop = 0; stop < 2; ++stop)
    {
        engine.play();
        engine.stop();
    }
    engine.getTrack (1)->builtInInstrument = nullptr;
    engine.getTrack (4)->builtInInstrument = nullptr;

    for (const auto* instrument : {&first, &second})
    {
        // One kept buffer per stop. Both instruments are already detached, so a fatal failure may
        // leave the test here.
        ASSERT_EQ (instrument->received->size(), 2u);
        for (const auto& messages : *instrument->received)
            EXPECT_TRUE (VirodadTest::areTheSilencingMessages (messages)) << messages.size() << " messages";
    }
}
// After the silencing block a stop resets every built-in instrument, even one
// that ends its notes its own way (the water keeps its surface on all-notes-off).
TEST_F (Transport, StopResetsEveryBuiltInInstrumentAfterItsSilencingBlock)
{
    struct OwnNotesOff : ListeningInstrument
    {
        // Overrides the virtual function of InternalInstrumentProcessor and hides the inherited
        // counter of the same name.
        void allNotesOff() override { ++notesOffCalls; }
        int notesOffCalls = 0;
    } instrument;
    auto* track = engine.getTrack (3);
    track->builtInInstrument = &instrument;
    engine.play();
    engine.stop();
    track->builtInInstrument = nullptr;

    EXPECT_EQ (instrument.resets, 1);
    // The stop reaches the instrument through the message block and reset(), not by calling
    // allNotesOff().
    EXPECT_EQ (instrument.notesOffCalls, 0);
}
} // namespace
