// A notes clip opened in the running window's piano roll shows the notes the
// project stores for it, with their pan and mute, and an edit keeps them.

#include "editors/PianoRollComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "store/StateStore.h"

#include <gtest/gtest.h>

namespace PianoRollStoredNotesShellTest
{

// Each note leaves out what the other sets: the first has a pan and no "muted", the second is
// muted and has no "pan". The tests thus also meet a note whose mute is not stored.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Stored", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 710, "nextTrackId": 500,
  "tracks": [{"trackId": 477, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": [704]}],
  "contents": [{"id": 704, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [
                  {"note": 60, "start": 0.0, "duration": 1.0, "velocity": 90, "pan": -0.5},
                  {"note": 64, "start": 1.0, "duration": 1.0, "velocity": 80, "muted": true}]}]
})";

class PianoRollStoredNotes : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (PianoRollStoredNotes, AnOpenedClipShowsItsStoredPanAndMute)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    const auto& notes = shell->getPianoRoll().getRoll().getNotes();
    // Fatal, because the lines below index both notes.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].pan, -0.5f, 1e-6f);
    // This note stores no "muted" value, so it has to come out as not muted.
    EXPECT_FALSE (notes[0].muted);
    EXPECT_TRUE (notes[1].muted);
}

TEST_F (PianoRollStoredNotes, TheRollReadsAClipsStoredNotesFromTheProject)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    auto& container = shell->getPianoRoll();
    // The container reads stored notes through a callable member that can be empty, so it is
    // checked before it is called.
    ASSERT_TRUE (container.getContentProperties != nullptr);
    const auto stored = container.getContentProperties (704);
    ASSERT_TRUE (stored.isArray());
    EXPECT_EQ (stored.size(), 2);
    // The fallback is false, so a missing property fails here just as a wrong value would.
    EXPECT_TRUE ((bool) stored[1].getProperty ("muted", false));
    // An id without a clip gives a void value, which a caller can tell from the array of a clip.
    EXPECT_TRUE (container.getContentProperties (99999).isVoid());
}
} // namespace PianoRollStoredNotesShellTest
