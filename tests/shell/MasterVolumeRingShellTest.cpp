// The toolbar's master volume knob in the running window shows the level the
// master's automation lane plays as a ring, and no ring once the lane is
// cleared.

#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/AutomationRecording.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ProjectSettingsActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A master lane holding 0.4 of the 0..1.5 range (a gain of 0.6) against a
// master volume of 1.2.
constexpr const char* project = R"({
  "version": 1, "automationValueSpace": 2, "projectTitle": "Ring",
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.2,
             "masterAutomationLanes": [{"parameterId": "master:volume", "enabled": true,
                                        "points": [{"beatPosition": 0.0, "value": 0.4},
                                                   {"beatPosition": 64.0, "value": 0.4}]}]},
  "nextContentId": 81, "nextTrackId": 33,
  "tracks": [{"trackId": 32, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "armed": true,
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [77]}],
  "contents": [{"id": 77, "trackIndex": 0, "type": 0, "name": "Hold", "startBeat": 0.0, "lengthBeats": 32.0,
                "lengthIsManual": true, "notesData": [{"note": 55, "start": 0.0, "duration": 32.0, "velocity": 80}]}]
})";

// Runs the project in a real window but feeds the engine by hand: no test here waits for an audio
// device, so song time moves only when play() hands over blocks. Window updates need message-loop
// passes, which is why the helpers mix the two. The lane's flat 0.4 between beats 0 and 64 gives
// the tests a known level and a known point count of two.
class MasterVolumeRing : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a
        // window that did not open.
        ASSERT_TRUE (openWindow (project));
        // 480 samples at 48 kHz are 10 ms a block, the size play() must keep to; at the project's
        // 100 bpm a beat lasts 60 blocks.
        engine.prepareToPlay (48000.0, 480);
    }

    // Blocks as the audio device takes them, then a message-loop pass.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // The one buffer serves every block, so the last block's output would otherwise go
            // back in as input.
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (2);
    }
    bool ringBecomes (float expected)
    {
        auto& knob = shell->getToolbar().masterVolumeKnob;
        // The condition plays a block itself on each try, so the engine keeps running while the
        // ring is awaited; a plain message wait would leave it at its last block.
        return pumpMessagesUntil ([&]
        {
            play (1);
            return std::abs (knob.getRingValue() - expected) < 1.0e-4f;
        }, 3000);
    }
};

TEST_F (MasterVolumeRing, TheAutomatedMasterLevelIsARingOnTheToolbarKnob)
{
    auto& knob = shell->getToolbar().masterVolumeKnob;
    // A negative ring value means no ring, since 0 is a level the lane can hold.
    EXPECT_LT (knob.getRingValue(), 0.0f) << "nothing played yet";

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    // The ring is on the lane's 0..1 scale, not in gain: the knob's own 1.2 would show as 1.2 /
    // 1.5 = 0.8, so 0.4 can't be mistaken for it.
    ASSERT_TRUE (ringBecomes (0.4f)) << "ring " << knob.getRingValue();
    EXPECT_NEAR (knob.getValue(), 1.2, 1.0e-6) << "the knob keeps the project's own level";
    screenshotOf (knob, "master_volume_ring", 4.0f);

    VirodadStore::ClearAutomationLaneAction clear;
    // Track index -1 addresses the master, as in the recorder's lane key in the next test.
    clear.trackIndex = -1;
    clear.parameterId = "master:volume";
    clear.undo = VirodadStore::makeActionUndoInfo ("Clear automation lane", true, false);
    shell->getStore().dispatch (clear);
    EXPECT_TRUE (ringBecomes (-1.0f)) << "ring " << knob.getRingValue();
    click (shell->getToolbar().stopButton);
}
// Automation armed and a take recording: the toolbar's knob turned by hand is
// the master's volume for the recorder (on the lane's 0..1 scale), as the
// mixer's master fader is; in Read mode it records nothing.
TEST_F (MasterVolumeRing, TurningTheKnobWhileAutomationRecordsReachesTheRecorder)
{
    auto& knob = shell->getToolbar().masterVolumeKnob;
    const std::pair<int, juce::String> lane{-1, "master:volume"};
    // One hand gesture, run once in each mode: press at the centre, drag to 6, 12, 18 and 24
    // pixels below it, release at the last spot. Screen y grows downwards, so this lowers the
    // value.
    const auto turnDown = [&]
    {
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        press (knob, centre);
        for (int step = 1; step <= 4; ++step)
            dragTo (knob, centre + juce::Point<float> (0.0f, 6.0f * (float) step));
        release (knob, centre + juce::Point<float> (0.0f, 24.0f));
        pumpMessages (5);
    };
    // The flag alone stands in for a take: nothing plays in this test, so the recorded beat is
    // checked just for not being negative.
    engine.recording.store (true);
    turnDown();
    EXPECT_EQ (shell->getAutomationRecordBuffer().getEntries().count (lane), 0u) << "Read mode records nothing";

    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetAutomationModeAction{2, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    // Read after the first gesture, which turns the knob too; measured against the project's 1.2,
    // the second drag could do nothing and still pass.
    const float before = store.getState().project.masterVolume;
    turnDown();
    engine.recording.store (false);
    const float after = store.getState().project.masterVolume;
    ASSERT_LT (after, before) << "the drag did not turn the knob down";

    const auto& entries = shell->getAutomationRecordBuffer().getEntries();
    const auto found = entries.find (lane);
    ASSERT_NE (found, entries.end()) << entries.size() << " lanes recorded";
    ASSERT_FALSE (found->second.empty());
    EXPECT_GE (found->second.front().beatPosition, 0.0);
    // Gain over the range's top gives the lane value, so 1.2 would be recorded as 0.8. The last
    // entry must match where the knob ended.
    EXPECT_NEAR (found->second.back().value, after / 1.5f, 1.0e-4);
    // No stop ends this take, so the test empties the buffer itself.
    shell->clearParameterAutomationBuffer();
}
// A take from the toolbar's record button in Touch mode: the knob turned
// during the take is written into the master lane at the stop, as one undo
// step "Record automation" that replaces only the recorded stretch, with the
// lane shown; undo takes the stretch back.
TEST_F (MasterVolumeRing, ATakesKnobMovesBecomeOneRecordAutomationStepAtTheStop)
{
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetAutomationModeAction{1, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    // Looks the lane up in the current state on each call, because the stop and the undo both
    // change it; null when the master has no volume lane.
    const auto lane = [&store]() -> const VirodadStore::AutomationLaneState*
    {
        for (const auto& l : store.getState().project.masterAutomationLanes)
            if (l.parameterId == "master:volume")
                return &l;
        return nullptr;
    };
    ASSERT_NE (lane(), nullptr);
    ASSERT_EQ (lane()->points->size(), 2u);

    click (shell->getToolbar().recordButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { play (4); return engine.recording.load(); }, 10000)) << "no take";
    // 150 blocks are 1.5 s, or 2.5 beats, which puts the first move well after the lane's point at
    // beat 0.
    play (150); // into the take
    auto& knob = shell->getToolbar().masterVolumeKnob;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    press (knob, centre);
    for (int step = 1; step <= 6; ++step)
    {
        dragTo (knob, centre + juce::Point<float> (0.0f, 5.0f * (float) step));
        // 20 blocks, a third of a beat, separate the moves so that they land on different beats.
        play (20);
    }
    release (knob, centre + juce::Point<float> (0.0f, 30.0f));
    play (20);
    const float turned = store.getState().project.masterVolume;
    ASSERT_LT (turned, 1.2f) << "the drag did not turn the knob down";
    ASSERT_FALSE (shell->getAutomationRecordBuffer().getEntries().empty()) << "nothing recorded during the take";

    // Taken after the drag and before the stop, so the difference in labels counts just what the
    // stop adds.
    const auto undos = store.getUndoLabels();
    click (shell->getToolbar().stopButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { play (1); return !engine.recording.load() && store.getUndoLabels().contains ("Record automation"); }, 5000))
        << store.getUndoLabels().joinIntoString ("|");
    const auto after = store.getUndoLabels();
    const auto recorded = [] (const juce::StringArray& labels)
    { return std::count (labels.begin(), labels.end(), juce::String ("Record automation")); };
    EXPECT_EQ (after[0], "Record automation") << after.joinIntoString ("|");
    EXPECT_EQ (recorded (after) - recorded (undos), 1) << "all of the take's moves in one step";
    ASSERT_NE (lane(), nullptr);
    EXPECT_TRUE (lane()->enabled);
    // Refers into the lane as the stop left it, so it is read only before the undo below.
    const auto& points = *lane()->points;
    ASSERT_GT (points.size(), 3u) << "the recorded moves";
    EXPECT_DOUBLE_EQ (points.front().beatPosition, 0.0) << "the stretch before the take stays";
    EXPECT_DOUBLE_EQ (points.back().beatPosition, 64.0) << "and the one after it";
    // The last point is the old one at beat 64, so the final recorded move is the one before it.
    EXPECT_NEAR (points[points.size() - 2].value, turned / 1.5f, 1.0e-3f) << "the last move, on the lane's 0..1 scale";
    EXPECT_TRUE (shell->getAutomationRecordBuffer().getEntries().empty()) << "the buffer is emptied";

    key ('z', juce::ModifierKeys::ctrlModifier);
    // Back to the project's two points after a single undo; had the take been split into several
    // steps, some of its points would remain.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return lane() != nullptr && lane()->points->size() == 2u; }, 3000))
        << "one undo takes the recorded stretch back";
}
} // namespace
