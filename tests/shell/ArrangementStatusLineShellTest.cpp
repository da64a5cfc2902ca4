// What the arrangement says in the running window's status line is held for
// three seconds, then the line goes back to the instrument status.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The lane has no clips, so each click on it lands on empty space.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Take", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [{"trackId": 83, "index": 0, "type": 1, "name": "Mic", "effectOutputBusTargets": [0],
              "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ArrangementStatusLine : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ArrangementStatusLine, ASeekRefusedWhileRecordingIsNamedForThreeSecondsOnly)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto& lane = *panel.getLane (0);
    auto& status = shell->getStatusLabel();
    // Reads the store afresh at each call. The written return type keeps it a reference; a plain
    // lambda would return a copy of the transport state.
    const auto& transport = [this]() -> const VirodadStore::TransportState& { return shell->getStore().getState().transport; };
    const auto at = [&] (double beat)
    { return juce::Point<float> ((float) (beat * panel.getPixelsPerBeat()) + 0.5f, lane.getHeight() * 0.5f); };
    // The instrument status must be showing first, so that its return at the end means the message
    // has gone.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Instrument: "); }, 3000));

    // Stopped, a click on the empty lane moves the playhead: the click reaches the seek.
    clickAt (lane, at (6.0));
    pumpMessages (5);
    ASSERT_NEAR (transport().positionBeats, 6.0, 0.3);

    // The assertion follows with no messages pumped, so the dispatch has to change the state
    // before it returns.
    shell->getStore().dispatch (VirodadStore::StartRecordingAction{});
    ASSERT_TRUE (transport().recording);
    // Beat 2 is four beats from the playhead, far outside the 0.3 tolerance, so a seek that went
    // through could not pass unnoticed.
    clickAt (lane, at (2.0));
    pumpMessages (5);
    EXPECT_NEAR (transport().positionBeats, 6.0, 0.3) << "a take's playhead stays";
    EXPECT_EQ (status.getText(), "Stop recording to move the playhead");

    // Taken a few message passes after the click, so the measured time comes out slightly shorter
    // than the real hold. The lower limit below is therefore 2900 ms, not 3000.
    const auto shownAt = juce::Time::getMillisecondCounter();
    // The condition is never true, so this runs the message loop for the full two seconds and its
    // result is ignored.
    pumpMessagesUntil ([] { return false; }, 2000);
    EXPECT_EQ (status.getText(), "Stop recording to move the playhead") << "held for three seconds";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Instrument: "); }, 3000))
        << "still: " << status.getText();
    // Together with the wait above this bounds the hold on both sides: at least 2.9 seconds, and
    // at most about five, from 2000 ms plus the 3000 ms limit.
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, 2900u);
    shell->getStore().dispatch (VirodadStore::StopRecordingAction{});
}
} // namespace
