// Where the user's pointer is over the lanes, as the shell publishes it to
// collaborators: the beat under it, unsnapped, and the track row under it,
// -1 over the master row and the empty area below the rows.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String pointerProject = R"({
  "version": 1, "projectTitle": "Pointers", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 72, "index": 1, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ArrangementPointerPresence : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ArrangementPointerPresence, ReportsTheBeatAndTheRowUnderThePointerAndNoTrackBelowTheRows)
{
    ASSERT_TRUE (openWindow (pointerProject));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);
    auto& lanes = panel.getLanesContent();
    const double ppb = panel.getPixelsPerBeat();
    const auto rowsBottom = panel.getLane (1)->getBottom();
    ASSERT_LT (rowsBottom + 30, lanes.getHeight()) << "room below the rows";

    struct Case
    {
        const char* where;
        juce::Point<float> at;
        int track;
    };
    const Case cases[]{
        {"on the first row", {3.3f * (float) ppb, (float) panel.getLane (0)->getBounds().getCentreY()}, 0},
        {"on the second row", {1.25f * (float) ppb, (float) panel.getLane (1)->getBounds().getCentreY()}, 1},
        {"below the rows", {6.5f * (float) ppb, (float) rowsBottom + 20.0f}, -1},
    };
    for (const auto& c : cases)
    {
        // The window gets the move, and the system pointer is put there too.
        pointer (lanes, c.at, {});
        juce::Desktop::setMousePosition (lanes.localPointToGlobal (c.at.roundToInt()));
        pumpMessages (3);
        double beat = -1.0;
        int track = -7;
        ASSERT_TRUE (panel.getPointerBeatAndTrack (beat, track)) << c.where;
        EXPECT_EQ (track, c.track) << c.where;
        EXPECT_NEAR (beat, std::round (c.at.x) / ppb, 1.0 / ppb) << c.where;
    }

    // Off the lanes: nothing to report.
    pointer (shell->getStatusLabel(), {2.0f, 2.0f}, {});
    juce::Desktop::setMousePosition (shell->getStatusLabel().localPointToGlobal (juce::Point<int> (2, 2)));
    pumpMessages (3);
    double beat = 0.0;
    int track = 0;
    EXPECT_FALSE (panel.getPointerBeatAndTrack (beat, track));
}
} // namespace
