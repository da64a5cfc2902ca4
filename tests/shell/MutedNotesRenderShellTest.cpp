// A note muted in the piano roll stays in the clip but is not heard: a
// hand-written project frozen in the running window, its render read back.

#include "support/AudioFileReading.h"
#include "shell/ProjectWindowFixture.h"

#include "Common/AudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

class MutedNotesRender : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (MutedNotesRender, AMutedNoteIsKeptButNotHeard)
{
    struct Row
    {
        const char* what;
        const char* notes;
        bool audible;
    };
    const Row rows[] = {
        {"playing", R"([{"note": 57, "velocity": 110, "start": 0.5, "duration": 2.0}])", true},
        {"muted", R"([{"note": 57, "velocity": 110, "start": 0.5, "duration": 2.0, "muted": true}])", false},
        // The piano roll shows a note without a number as middle C; it plays so.
        {"no number", R"([{"velocity": 110, "start": 0.5, "duration": 2.0}])", true},
        // An entry that is no object at all is a default note: middle C from the clip's start, one beat.
        {"not an object", R"([57])", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        engine.prepareToPlay (44100.0, 512);
        const juce::String project = R"({"version": 1, "projectTitle": "Hush", "global": {"bpm": 120.0},
          "nextTrackId": 4410, "nextContentId": 913,
          "tracks": [{"trackId": 4402, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
                      "contentIds": [907]}],
          "contents": [{"id": 907, "trackIndex": 0, "type": 0, "name": "Pad", "startBeat": 1.0, "lengthBeats": 4.0,
                        "notesData": NOTES}]})";
        ASSERT_TRUE (openWindow (project.replace ("NOTES", row.notes)));
        ASSERT_EQ (shell->getStore().getState().findContent (907)->notesData.size(), 1) << "the note is kept";
        shell->freezeTracks ({0});
        juce::File render;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                const auto& track = shell->getStore().getState().tracks[0];
                render = track.frozen ? juce::File (track.freezeFilePath) : juce::File();
                return render.existsAsFile();
            },
            30000))
            << "the freeze did not finish";
        const auto peak = audioFilePeak (render);
        if (row.audible)
            EXPECT_GT (peak, 0.01f);
        else
            EXPECT_LT (peak, 1.0e-4f) << "the muted note sounds";
    }
}
} // namespace
