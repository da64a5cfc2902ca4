// A clip dragged with the mouse onto another track in the running window
// lands only on a track of its own kind; the shell itself would take a drum
// pattern anywhere, but the lane keeps a drag within one kind of track.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Track ids 57, 12, 83 and 26 differ from the indices 0 to 3, so code that mixed up an id with an
// index would miss its track. Clip 613 covers beats 0 to 4 on the first track, and clip 644 covers
// beats 8 to 12 on the second.
const juce::String project = R"({
  "version": 1, "projectTitle": "Kinds", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 90,
  "tracks": [
    {"trackId": 57, "index": 0, "type": 2, "name": "Drums",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [613]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [644]},
    {"trackId": 83, "index": 2, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 26, "index": 3, "type": 2, "name": "Perc",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 613, "trackIndex": 0, "type": 3, "name": "Groove", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true},
    {"id": 644, "trackIndex": 1, "type": 0, "name": "Chords", "startBeat": 8.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

class ClipKindDrag : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ClipKindDrag, ADraggedClipLandsOnlyOnATrackOfItsOwnKind)
{
    // The track fields are lane indices, not track ids. An expectedTrack equal to fromTrack means
    // that the drag must be refused.
    struct Case
    {
        const char* what;
        int fromTrack;
        // Must agree with the clip's startBeat in the project text, because the press point is
        // worked out from it.
        double startBeat;
        juce::int64 clip;
        int toTrack;
        int expectedTrack;
    };
    // The rows share one window and one store, so their order matters. The only move that succeeds
    // comes last: it leaves clip 613 on track 3, while the earlier rows need it on track 0.
    const Case cases[] = {
        {"pattern onto the instrument track", 0, 0.0, 613, 1, 0},
        {"pattern onto the audio track", 0, 0.0, 613, 2, 0},
        {"notes clip onto the audio track", 1, 8.0, 644, 2, 1},
        {"pattern onto the other drums track", 0, 0.0, 613, 3, 3},
    };
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (3) != nullptr && panel.getLane (3)->isShowing(); }, 5000));
    pumpMessages (20);
    const float ppb = (float) panel.getPixelsPerBeat();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* from = panel.getLane (c.fromTrack);
        auto* to = panel.getLane (c.toTrack);
        const float y = from->getHeight() * 0.5f, down = (float) (to->getY() - from->getY());
        // Two beats into a four-beat clip is its middle: beat 2 for clip 613, beat 10 for clip
        // 644.
        const float x = (float) (c.startBeat + 2.0) * ppb;
        // The click comes before the undo count is read, so nothing it does can be counted as part
        // of the drag.
        clickAt (*from, {x, y});
        pumpMessages (5);
        const auto undoBefore = shell->getStore().getUndoCount();
        // Press, drags and release all go to the source lane in its own coordinates, even below
        // its bottom edge, as JUCE sends a drag to the component that took the press.
        press (*from, {x, y});
        for (int step = 1; step <= 8; ++step)
            dragTo (*from, {x, y + down * (float) step / 8.0f});
        pumpMessages (5);
        release (*from, {x, y + down});
        pumpMessages (10);
        const auto* clip = shell->getStore().getState().findContent (c.clip);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->trackIndex, c.expectedTrack);
        const bool moved = c.expectedTrack != c.fromTrack;
        // An accepted drag adds exactly one undo step despite its eight moves, and a refused one
        // adds none.
        EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + (moved ? 1u : 0u))
            << shell->getStore().getUndoLabels().joinIntoString ("|");
        if (moved)
        {
            EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Move clip to track");
        }
    }
    screenshot ("pattern_dragged_onto_the_other_drums_track");
}
} // namespace
