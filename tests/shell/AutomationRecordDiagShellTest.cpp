// Automation recording in the running window, as its verbose log reports it
// (every control move with its gate, every lane a take's stop writes) and
// as the live writer ends a Touch pass: half a second after the last move.

#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/AutomationRecording.h"
#include "store/actions/ProjectSettingsActions.h"
#include "Common/AppLog.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// At 100 BPM the single note of 32 beats lasts 19.2 seconds, so the clip outlasts the half second
// of audio the first test plays after its take has begun. The track is armed, and it is the sole
// one: index 0 is valid and index 1 is not, which the gate test relies on. Its id, 532, must match
// the id the Touch test hands to the writer.
constexpr const char* recordDiagProject = R"({
  "version": 1, "automationValueSpace": 2, "projectTitle": "Diag",
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0},
  "nextContentId": 81, "nextTrackId": 600,
  "tracks": [{"trackId": 532, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "armed": true,
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [77]}],
  "contents": [{"id": 77, "trackIndex": 0, "type": 0, "name": "Hold", "startBeat": 0.0, "lengthBeats": 32.0,
                "lengthIsManual": true, "notesData": [{"note": 55, "start": 0.0, "duration": 32.0, "velocity": 80}]}]
})";

class AutomationRecordDiag : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (recordDiagProject));
        // The rate and block size must match the buffer in play(): 480 frames at 48 kHz make each
        // block 10 ms of song time.
        engine.prepareToPlay (48000.0, 480);
    }

    // Renders the blocks on the calling thread, then pumps messages so that work the audio side
    // has posted gets to run. Time in the song therefore moves by the block count and not by the
    // wall clock: play (50) is half a second.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (2);
    }

    void setMode (int mode)
    {
        shell->getStore().dispatch (
            VirodadStore::SetAutomationModeAction{mode, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    }
};

TEST_F (AutomationRecordDiag, EachMoveAndEachCommittedLaneIsLogged)
{
    // The log file and the verbose flag are shared by the whole process, so the old file is kept
    // here for putting back.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = juce::File::createTempFile ("rec-auto-diag.log");
    Virodad::AppLog::setLogFile (log);
    Virodad::AppLog::setVerbose (true);

    shell->recordParameterAutomation (-1, "master:volume", 0.5f); // Read: gate shut
    setMode (1);
    click (shell->getToolbar().recordButton);
    // The condition renders audio itself, 40 ms a round, so a start that has to wait for the
    // transport can go on while the test waits for it.
    const bool took = pumpMessagesUntil ([&] { play (4); return engine.recording.load(); }, 10000);
    play (50);
    // 0.25, 0.5 and 0.75 are exact as floats, so the log prints them just as the expected lines
    // spell them.
    shell->recordParameterAutomation (-1, "master:volume", 0.25f);
    shell->recordParameterAutomation (0, "volume", 0.75f);
    shell->recordParameterAutomation (1, "volume", 0.75f); // no such track
    click (shell->getToolbar().stopButton);
    // Both halves are needed: the recording flag alone would not show that the take's automation
    // has reached the store as an undo step.
    const bool committed = pumpMessagesUntil (
        [&] { play (1); return !engine.recording.load() && shell->getStore().getUndoLabels().contains ("Record automation"); },
        5000);
    // Logging is put back before the first ASSERT, because a failing ASSERT leaves the test at
    // once and later tests would go on writing to this file.
    Virodad::AppLog::setVerbose (false);
    Virodad::AppLog::setLogFile (previousLog);
    ASSERT_TRUE (took) << "no take";
    ASSERT_TRUE (committed);

    const auto text = log.loadFileAsString();
    log.deleteFile();
    // Four moves are logged but two lanes are written: the first met Read mode, and the third
    // lane's track does not exist, so its gate is 0 although recording and mode are both on. Each
    // lane got one move and so has one point.
    for (const char* line : {"[RecAutoDiag] recordParameterAutomation track=-1 param=master:volume val=0.5 gateOk=0 recEnabled=0 autoMode=0",
                             "[RecAutoDiag] recordParameterAutomation track=-1 param=master:volume val=0.25 gateOk=1 recEnabled=1 autoMode=1",
                             "[RecAutoDiag] recordParameterAutomation track=0 param=volume val=0.75 gateOk=1 recEnabled=1 autoMode=1",
                             "[RecAutoDiag] recordParameterAutomation track=1 param=volume val=0.75 gateOk=0 recEnabled=1 autoMode=1",
                             "[RecAutoDiag] commitParameterAutomationBuffer entries=2",
                             "[RecAutoDiag] commit track=-1 param=master:volume points=1",
                             "[RecAutoDiag] commit track=0 param=volume points=1"})
        EXPECT_TRUE (text.contains (line)) << line << "\n" << text;
    // The space after "track=0" ends the number, so that no longer index can match. A missing line
    // would give -1, but the loop above has already looked for both.
    EXPECT_LT (text.indexOf ("commit track=-1"), text.indexOf ("commit track=0 ")) << "entries in track order";
}

// A Touch pass is ended by the check that a move schedules half a second
// later, not by the window's clock: a pass opened without a move through the
// shell stays open, and the next move's check, finding it idle long enough
// (450 ms or more), ends it.
TEST_F (AutomationRecordDiag, ATouchPassEndsAtTheCheckAMoveSchedulesNotOnTheClock)
{
    setMode (1);
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }));
    auto& writer = shell->getAutomationWriter();
    // Going straight to the writer opens the pass without the shell's scheduling. The stamp is the
    // real counter, so the pass does grow idle during the wait below.
    writer.recordValue (0, "volume", 0.0, 0.3f, juce::Time::getMillisecondCounter(), 532);
    ASSERT_EQ (writer.openPassCount(), 1u);
    // The condition is never true, so this pumps for the full 900 ms, twice the idle limit of 450
    // ms.
    pumpMessagesUntil ([] { return false; }, 900);
    EXPECT_EQ (writer.openPassCount(), 1u) << "the clock ended a touch pass that no move had scheduled a check for";

    shell->recordParameterAutomation (0, "volume", 0.4f);
    // Read after the move, so the measured time can come out a little shorter than the real one;
    // the lower bound of 400 ms leaves room for that. The unsigned difference stays right if the
    // counter wraps.
    const auto movedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 0; }, 3000)) << "the touch never ends";
    const auto endedAfter = juce::Time::getMillisecondCounter() - movedAt;
    EXPECT_GE (endedAfter, 400u) << "ended before the check";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Write automation");
}
} // namespace
