// The piano roll follows the project's meter while a clip is open in it: a
// new time signature and a meter change before the clip give its bars, grid
// and content length at once.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/ProjectSettingsActions.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids unlike the program's own; the notes clip 31 starts in the third bar (beat 8).
constexpr const char* meterProject = R"({
  "version": 1, "projectTitle": "Meters", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [31]}],
  "contents": [
    {"id": 31, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 8.0, "lengthBeats": 4.0,
     "notesData": [{"note": 60, "velocity": 100, "start": 0.0, "duration": 1.0}]}]
})";

class PianoRollMeter : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (PianoRollMeter, TheOpenRollTakesANewTimeSignatureAndAMeterChangeBeforeItsClip)
{
    ASSERT_TRUE (openWindow (meterProject));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* lane = panel.getLane (0);
    doubleClickAt (*lane, {(float) (9.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 31; }, 3000));
    auto& roll = shell->getPianoRoll().getRoll();
    ASSERT_DOUBLE_EQ (roll.getBarLengthBeats(), 4.0);

    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetTimeSignatureAction{3, 4, VirodadStore::makeActionUndoInfo ("Set time signature", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().project.beatsPerBar == 3; }, 3000));
    pumpMessages (20);
    EXPECT_DOUBLE_EQ (roll.getBarLengthBeats(), 3.0);
    EXPECT_EQ (roll.beatsPerBar(), 3);
    EXPECT_DOUBLE_EQ (std::fmod (roll.getContentLength(), 3.0), 0.0) << roll.getContentLength();

    // 3/4 from the start, 5/4 from the second bar (beat 3): the clip at beat 8 lies in a 5/4 bar.
    store.dispatch (VirodadStore::SetMeterMapAction{{{0, 3, 4, 0}, {1, 5, 4, 0}},
                                                    VirodadStore::makeActionUndoInfo ("Edit time-signature changes", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().project.meterPoints.size() == 2; }, 3000));
    pumpMessages (20);
    EXPECT_DOUBLE_EQ (roll.getBarLengthBeats(), 5.0);
    EXPECT_DOUBLE_EQ (std::fmod (roll.getContentLength(), 5.0), 0.0) << roll.getContentLength();
}
} // namespace
