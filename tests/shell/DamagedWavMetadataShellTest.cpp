// A take whose metadata chunk another program wrote badly still plays: a
// hand-written project naming it opened in the running window, the clip's
// audio and its frozen render read back, and the skipped chunk logged once.

#include "support/AudioFileReading.h"
#include "shell/ProjectWindowFixture.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "engine/Track.h"
#include "support/WavWithIxml.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using VirodadTest::pumpMessagesUntil;

// One second of audio at the 44100 Hz used for both the engine and the clip. The clip's 2 beats at
// 120 bpm also last one second, so the sample fills it exactly.
constexpr int frames = 44100;
constexpr short level = 16384; // 0.5 of full scale

using VirodadTest::wavWithIxml;

class DamagedWavMetadata : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty because each row does its own set-up inside the loop, matching the tear-down at
    // the end of each pass.
    void SetUp() override {}
};

TEST_F (DamagedWavMetadata, ATakeWithAnUnreadableIxmlChunkPlaysItsAudioAndTheChunkIsLoggedOnce)
{
    for (const auto& row : VirodadTest::unreadableIxmlChunks())
    {
        SCOPED_TRACE (row.what);
        engine.prepareToPlay (44100.0, 512);
        home.createDirectory();
        // A file of its own each time: a file is logged once in a run.
        const auto sample = home.getChildFile ("field take " + juce::String (row.what) + ".wav");
        const auto bytes = wavWithIxml (row.bytes, frames, level);
        ASSERT_TRUE (sample.replaceWithData (bytes.getData(), bytes.getSize()));
        // Remembered so that the shared log can be put back once this row's messages have been
        // gathered.
        const auto sharedLog = Virodad::AppLog::getLogFile();
        const auto ownLog = home.getChildFile ("damaged-wav.log");
        ownLog.deleteFile();
        Virodad::AppLog::setLogFile (ownLog);

        // The path is pasted into JSON text, where a lone backslash starts an escape: C:\a has to
        // be written as C:\\a.
        const auto path = sample.getFullPathName().replace ("\\", "\\\\");
        ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Field", "global": {"bpm": 120.0},
          "nextTrackId": 612, "nextContentId": 5030,
          "tracks": [{"trackId": 604, "index": 0, "type": 1, "name": "Field", "contentIds": [5021]}],
          "contents": [{"id": 5021, "trackIndex": 0, "type": 1, "name": "Take", "startBeat": 0.0, "lengthBeats": 2.0,
                        "lengthIsManual": true, "sampleFilePath": ")" + path + R"(", "sampleRate": 44100.0}]})"));

        TrackContent* clip = nullptr;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                auto* track = engine.getTrack (0);
                // Looked up again on each poll, so the pointer used after the wait is the one that
                // met the condition.
                clip = track != nullptr && track->contents.size() == 1 ? track->contents[0] : nullptr;
                return clip != nullptr && clip->sampleLoaded && clip->processedAudio != nullptr
                       && clip->processedAudio->getNumSamples() > 0;
            },
            20000))
            << "the sample did not load";
        // An equal count shows that the damaged chunk cost no audio; the rates match, so
        // resampling has no reason to change the length.
        EXPECT_EQ (clip->processedAudio->getNumSamples(), frames);
        // 16384 / 32768 is 0.5, read from the middle of the clip, away from its edges.
        EXPECT_NEAR (clip->processedAudio->getSample (0, frames / 2), 0.5f, 1.0e-4f);

        shell->freezeTracks ({0});
        juce::File render;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                const auto& track = shell->getStore().getState().tracks[0];
                // A default File names nothing and never exists, so the wait goes on until the
                // track is frozen and its render is on disk.
                render = track.frozen ? juce::File (track.freezeFilePath) : juce::File();
                return render.existsAsFile();
            },
            30000))
            << "the freeze did not finish";
        // The bound lies below the take's 0.5 to leave room for level changes on the way, while a
        // silent render still fails.
        EXPECT_GT (audioFilePeak (render), 0.3f) << "the take is heard";

        // Put back before the next row, which would otherwise remember this row's private log as
        // the shared one.
        Virodad::AppLog::setLogFile (sharedLog);
        const auto log = juce::StringArray::fromLines (ownLog.loadFileAsString());
        int mentions = 0;
        for (const auto& line : log)
            if (line.contains ("iXML") && line.contains (sample.getFullPathName()))
                ++mentions;
        EXPECT_EQ (mentions, 1) << log.joinIntoString ("\n");
        closeShell();
        // Called by hand to end this row; the qualified name picks that class's version without
        // virtual dispatch.
        ShellHomeFixture::TearDown();
    }
}
} // namespace
