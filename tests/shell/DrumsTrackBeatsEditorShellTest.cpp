// A drums track picked in the arrangement brings its kit and its first
// pattern into the beats editor; a drums track without patterns binds none,
// and another track takes the pattern away again.

#include "editors/beats/BeatsEditorContainer.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Track 41 lists 751 before 733, while 733 comes first both in "contents" and on the timeline
// (beat 0 against beat 4). So 751 is the answer only if the order of contentIds decides.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Kits", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 760, "nextTrackId": 95,
  "tracks": [
    {"trackId": 12, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "contentIds": [744]},
    {"trackId": 41, "index": 1, "type": 2, "name": "Beat", "contentIds": [751, 733]},
    {"trackId": 57, "index": 2, "type": 2, "name": "Spare kit", "contentIds": []}],
  "contents": [
    {"id": 744, "trackIndex": 0, "type": 0, "name": "Tune", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 90}]},
    {"id": 733, "trackIndex": 1, "type": 3, "name": "Fill", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true},
    {"id": 751, "trackIndex": 1, "type": 3, "name": "Pattern 1", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true}]
})";

class DrumsTrackBeatsEditor : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }
};

TEST_F (DrumsTrackBeatsEditor, PickingADrumsTrackBindsItsKitAndFirstPattern)
{
    auto& panel = shell->getArrangementPanel();
    // Headers 0 to 2 are all clicked below, so the last of them is awaited first.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (2) != nullptr && panel.getHeader (2)->isShowing(); }, 5000));
    BeatsEditorContainer* found = nullptr;
    // The container holds its editors in wrappers, so the beats editor is recognised by the type
    // of the wrapped component.
    for (auto* editor : shell->getContentEditorContainer()->getEditors())
        if (auto* b = dynamic_cast<BeatsEditorContainer*> (editor->getComponent()))
            found = b;
    ASSERT_NE (found, nullptr);
    auto& beats = *found;
    struct Case
    {
        int track;
        juce::int64 pattern;
    };
    // Track 1 is picked again before the Lead, so a pattern is bound at that moment and the last 0
    // proves that it was taken away, not that it was still 0 from the empty kit.
    const Case cases[] = {{1, 751}, {2, 0}, {1, 751}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        clickAt (*panel.getHeader (c.track), {8.0f, 8.0f});
        pumpMessages (20);
        // Stops here on failure, as the binding says nothing when the click did not change the
        // track.
        ASSERT_EQ (shell->getCurrentTrackIndex(), c.track);
        EXPECT_EQ (beats.getContent(), c.pattern) << "the first pattern of the track, in the project's order";
        // Kind 2 matches "type": 2 in the project. The Lead has kind 0 and is checked for its
        // content alone.
        if (const auto* track = engine.getTrack (c.track); track != nullptr && track->kind == 2)
        {
            EXPECT_EQ (beats.getBoundEngine(), track->beatsEngine) << "the track's kit";
        }
    }
}
} // namespace
