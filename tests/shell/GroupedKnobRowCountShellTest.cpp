// A volume drag on one of two selected rows moves both in one undo group. When
// a track arrives during the drag (a collaborator's edit), the row count changes
// and the group ends there: what is done next is an undo step of its own.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Group", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 61, "index": 0, "type": 0, "name": "Keys", "colorIndex": 2, "internalInstrumentId": "sub",
     "volume": 0.6, "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 17, "index": 1, "type": 0, "name": "Lead", "colorIndex": 4, "internalInstrumentId": "sub",
     "volume": 0.5, "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}]
})";

class GroupedKnobRowCount : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (GroupedKnobRowCount, ANewRowEndsTheOpenVolumeGroup)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    auto& store = shell->getStore();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (5);
    panel.selectTrack (0, 0);
    panel.selectTrack (1, TracksArrangementPanel::toggleSelection);
    pumpMessages (5);
    ASSERT_EQ (panel.selectedTrackIndexes(), (std::vector<int>{0, 1}));

    auto& knob = panel.getHeader (0)->volumeKnob;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    press (knob, centre);
    for (int dy = 4; dy <= 40; dy += 4)
        dragTo (knob, centre.translated (0.0f, (float) -dy));
    pumpMessages (5);
    ASSERT_TRUE (store.isInTransaction()) << "the drag on a selected row holds one group";
    ASSERT_GT (store.getState().tracks[1].volume, 0.5f) << "the other selected row moves with it";

    // A collaborator's new track arrives while the knob is held.
    store.dispatch (VirodadStore::AddTrackAction{0, -1, 0, {}, "Pad", -1,
                                                 VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getTrackCount() == 3; }, 3000));
    EXPECT_FALSE (store.isInTransaction()) << "the group ended with the row count change";

    // The next edit is an undo step of its own, and letting go sends no stray end.
    store.dispatch (VirodadStore::SetTrackMuteAction{2, true, VirodadStore::makeActionUndoInfo ("Toggle mute", true, false)});
    release (knob, centre.translated (0.0f, -40.0f));
    pumpMessages (5);
    EXPECT_FALSE (store.isInTransaction());
    const auto volumeAfter = store.getState().tracks[0].volume;
    ASSERT_TRUE (store.canUndo());
    store.dispatch (VirodadStore::UndoAction{});
    pumpMessages (5);
    const auto& tracks = store.getState().tracks;
    ASSERT_EQ (tracks.size(), 3u) << "undo takes back the mute only";
    EXPECT_FALSE (tracks[2].mute);
    EXPECT_FLOAT_EQ (tracks[0].volume, volumeAfter);
}
} // namespace
