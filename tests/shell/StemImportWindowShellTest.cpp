// Stems separated from a clip of the running window land below its track, and
// the first of them is ready to hear: selected, marked in the arrangement and
// open in the sample editor, with the Content tab in front.

#include "editors/sample/SampleEditorContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/StemImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids differ from row indexes on purpose of the checks: row 1 is track 21. Mix is the last row, so
// its stems are expected at rows 2 to 4.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Band", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 30,
  "tracks": [{"trackId": 27, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": [33]},
             {"trackId": 21, "index": 1, "type": 1, "name": "Mix", "contentIds": []}],
  "contents": [{"id": 33, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [{"note": 60, "start": 0.0, "duration": 4.0, "velocity": 90}]}]
})";

// Writes a stereo file with a quiet sine on the left and silence on the right; 0.5 seconds gives
// 22050 samples. The writer is a local, so its destructor has completed the header before the
// caller uses the path.
juce::File writeWav (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) (44100 * seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.25f * std::sin (i * 0.05f)), audio.setSample (1, i, 0.0f);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

class StemImportWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the test can use shell without
    // checking it.
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }
};

TEST_F (StemImportWindow, TheFirstStemOpensInTheSampleEditorInFront)
{
    shell->setBottomPanelVisible (true);
    // The pointer rests off the window: one resting where the editor opens
    // rightly gets the editor's time read-out on the status line.
    VirodadTest::movePointerTo ({1800, 1150}, window);
    pumpMessages (20);
    Virodad::StemSeparationCompletion done;
    done.trackIndex = 1;
    done.trackName = "Mix";
    done.clipName = "Song";
    done.startBeat = 2.0;
    done.success = true;
    // The order matters: drums come first, so they must take row 2 and become the selected clip.
    // The id only names the wave file here, while the display name is joined to the track's and
    // clip's names, as in "Mix Drums" and "Song Drums".
    for (const auto& [id, name] : {std::pair<const char*, const char*> {"drums", "Drums"}, {"bass", "Bass"}, {"vocals", "Vocals"}})
        done.stems.push_back ({id, name, writeWav (home.getChildFile (juce::String (id) + ".wav"), 0.5).getFullPathName()});
    shell->importSeparatedStems (done);
    pumpMessages (50);

    const auto& state = shell->getStore().getState();
    // Two tracks plus three stems. This is an ASSERT because the lines below index row 2.
    ASSERT_EQ (state.tracks.size(), 5u);
    EXPECT_EQ (state.tracks[2].name, "Mix Drums");
    ASSERT_EQ (state.tracks[2].contentIds.size(), 1u);
    // The id is read back from the new track, and the selection, the arrangement's mark and the
    // editor are each compared with it.
    const auto first = state.tracks[2].contentIds[0];
    EXPECT_EQ (state.findContent (first)->name, "Song Drums");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Extracted 3 stems.");
    EXPECT_EQ (shell->getCurrentTrackIndex(), 2);
    EXPECT_EQ (state.editorView.selectedContentIds, std::vector<juce::int64> {first});
    EXPECT_EQ (shell->getArrangementPanel().getActiveContentId(), first) << "not marked in the arrangement";
    EXPECT_EQ (shell->getCurrentBottomTabName(), "Content");
    // The editor may take up the clip some time after the import, so its content is polled for up
    // to 3 s.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getSampleEditor().getContent() == first; }, 3000));
    EXPECT_TRUE (shell->getSampleEditor().isShowing());
    screenshot ("stems_first_open");
}
} // namespace
