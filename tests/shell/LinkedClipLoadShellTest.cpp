// A linked clip stored with no notes of its own, in the running window: from
// the moment the project loads it plays, draws and opens its source's notes.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "arrangement/presenter/ArrangementViewModel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The link is listed before its source, on another track than the source.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Links", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 20,
  "tracks": [
    {"trackId": 17, "index": 0, "type": 0, "name": "Copy", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [61]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [9]}],
  "contents": [
    {"id": 61, "sourceContentId": 9, "trackIndex": 0, "type": 0, "name": "Lead Phrase", "startBeat": 12.0,
     "lengthBeats": 4.0, "lengthIsManual": true},
    {"id": 9, "trackIndex": 1, "type": 0, "name": "Lead Phrase", "startBeat": 4.0, "lengthBeats": 4.0,
     "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 0.5, "velocity": 100},
                   {"note": 63, "start": 0.5, "duration": 0.5, "velocity": 90},
                   {"note": 67, "start": 1.0, "duration": 1.0, "velocity": 105},
                   {"note": 65, "start": 2.0, "duration": 2.0, "velocity": 95}]}]
})";

class LinkedClipLoad : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }
};

TEST_F (LinkedClipLoad, TheLinkPlaysDrawsAndOpensItsSourcesNotesFromLoadOn)
{
    pumpMessages (20);
    screenshot ("linked_clip_loaded");
    // Plays: the engine holds the link's notes.
    const TrackContent* link = nullptr;
    for (auto* clip : engine.getTrack (0)->contents)
        if (clip->uniqueId == 61)
            link = clip;
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->notes.getNumEvents(), 8) << "four notes, each an on and an off";

    // Draws: the lane's picture of the clip carries the four notes.
    auto* lane = shell->getArrangementPanel().getLane (0);
    ASSERT_NE (lane, nullptr);
    const Virodad::Arrangement::ClipVM* shown = nullptr;
    for (const auto& clip : lane->getClips())
        if (clip.contentId == 61)
            shown = &clip;
    ASSERT_NE (shown, nullptr);
    ASSERT_NE (shown->miniNotes, nullptr);
    EXPECT_EQ (shown->miniNotes->notes.size(), 4u);

    // Opens: a double click shows the source's notes in the piano roll.
    const auto ppb = shell->getArrangementPanel().getPixelsPerBeat();
    doubleClickAt (*lane, {(float) (13.0 * ppb), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 61; }, 5000));
    pumpMessages (20);
    screenshot ("linked_clip_opened");
    juce::Array<int> pitches;
    for (const auto& n : shell->getPianoRoll().getRoll().getNotes())
        pitches.add (n.pitch);
    EXPECT_EQ (pitches, juce::Array<int> ({60, 63, 67, 65}));
}
} // namespace
