/*
 * Tests song export from the settings to the finished files. Settings and tracks first become a
 * list of jobs with paths and track indices; then an AudioExportThread works through such a list
 * on a real project and leaves its outcome in plain result fields, which the tests read after the
 * thread has ended. The fixture writes and loads a small project for each test, and the engine's
 * own export serves as the reference. Further tests cover a failure midway, a cancel, MP3 output
 * and the text of the failure report.
 */
#include "Common/AudioFormats.h"
#include "interchange/audio/AudioExportJob.h"

#include "app/headless/HeadlessProjectLoad.h"
#include "engine/export/SongExport.h"
#include "support/RoutedProjects.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <thread>

// The export job over a project loaded the way the program loads it: track
// ids nothing like the engine's slots, each audio track playing a constant.
namespace
{
using namespace VirodadTest::RoutedProjects;
using Virodad::AudioExportSettings;
using Virodad::AudioExportThread;

// Decodes the whole file to float samples. A file that cannot be read gives an empty buffer, so
// the callers notice it by its length of 0.
juce::AudioBuffer<float> readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Only paths are worked out here, and nothing is written. Jobs keep the order of the stem list,
// not of the indices, with the master first as track -1. An empty name becomes the index plus one,
// so 2 gives Track3, and characters unfit for file names are dropped, so "a/b:c?" gives "abc".
TEST (AudioExportJobs, FilesNamedFromTheMasterFile)
{
    AudioExportSettings s;
    s.outputFile = juce::File ("/tmp/out/Song.wav");
    s.stems = true;
    const std::vector<Virodad::StemTrackEntry> stems{{0, "Bass"}, {4, "Lead vox"}, {2, ""}, {7, "a/b:c?"}};

    struct Case
    {
        bool master, subfolder;
        int format;
        std::vector<juce::String> paths;
        std::vector<int> tracks;
    };
    const Case cases[] = {
        {true, false, 0,
         {"/tmp/out/Song.wav", "/tmp/out/Song_Bass.wav", "/tmp/out/Song_Lead vox.wav", "/tmp/out/Song_Track3.wav",
          "/tmp/out/Song_abc.wav"},
         {-1, 0, 4, 2, 7}},
        {false, true, 1,
         {"/tmp/out/Song Stems/Song_Bass.flac", "/tmp/out/Song Stems/Song_Lead vox.flac",
          "/tmp/out/Song Stems/Song_Track3.flac", "/tmp/out/Song Stems/Song_abc.flac"},
         {0, 4, 2, 7}},
        {false, false, 2,
         {"/tmp/out/Song_Bass.mp3", "/tmp/out/Song_Lead vox.mp3", "/tmp/out/Song_Track3.mp3", "/tmp/out/Song_abc.mp3"},
         {0, 4, 2, 7}},
    };
    for (const auto& c : cases)
    {
        s.masterMix = c.master;
        s.stemsSubfolder = c.subfolder;
        s.format = c.format;
        const auto jobs = Virodad::buildAudioExportJobs (s, stems);
        // Checked with ASSERT, since the loop below indexes the expected lists by the job's
        // position.
        ASSERT_EQ (jobs.size(), c.paths.size());
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            EXPECT_EQ (jobs[i].outputFile.getFullPathName(), c.paths[i]);
            EXPECT_EQ (jobs[i].trackIndex, c.tracks[i]);
        }
    }
    // With neither a master nor stems wanted there is no job at all, even though tracks were
    // passed in.
    s.masterMix = false;
    s.stems = false;
    EXPECT_TRUE (Virodad::buildAudioExportJobs (s, stems).empty());
}

TEST (AudioExportJobs, ExtensionFollowsTheFormat)
{
    // A fitting extension is kept as typed, whatever its case. Another one is replaced, a missing
    // one added, and an unknown format such as 9 falls back to WAV.
    EXPECT_EQ (Virodad::withExportExtension (juce::File ("/a/mix.WAV"), 0).getFileName(), "mix.WAV");
    EXPECT_EQ (Virodad::withExportExtension (juce::File ("/a/mix.wav"), 1).getFileName(), "mix.flac");
    EXPECT_EQ (Virodad::withExportExtension (juce::File ("/a/mix"), 2).getFileName(), "mix.mp3");
    EXPECT_EQ (Virodad::withExportExtension (juce::File ("/a/mix.flac"), 9).getFileName(), "mix.wav");
}

class AudioExportJob : public ::testing::Test
{
protected:
    // Supplies just a unique name, which is then used for a directory. TearDown deletes the
    // directory with its contents.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    Virodad::HeadlessRender::EngineSet set;
    juce::StringArray names;

    void SetUp() override
    {
        folder.createDirectory();
        writeLevelSample (folder);
        // Slot 0 a bus, then three audio tracks at distinct levels.
        TrackFile bus{90210, 3};
        // Without content the bus gets no stem, so slot 0 is missing from the exported files.
        bus.plays = false;
        // The volumes 1, 0.5 and 0.25 all differ, so a stem rendered from the wrong track shows in
        // its level.
        TrackFile a{70001, 1, 1.0f};
        TrackFile b{5, 1, 0.5f};
        TrackFile c{880000, 1, 0.25f};
        const auto project = folder.getChildFile ("song.kelv");
        project.replaceWithText (projectJson ({bus, a, b, c}));
        // An empty string means the project was loaded; otherwise the assertion prints the error.
        ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");
        // Names are looked up by engine slot. Slot 2 is left unnamed on purpose, so that its stem
        // has to be called Track3.
        for (int i = 0; i < 128; ++i)
            names.add (i == 1 ? "Drums" : i == 3 ? "Lead" : "");
    }
    void TearDown() override { folder.deleteRecursively(); }

    AudioExportSettings settings (const juce::String& name)
    {
        // 32 bits without dither, so that two renders of the same signal can be compared for
        // equality. The "out" folder is not created here; the job has to do that. The master mix
        // is on unless a test turns it off.
        AudioExportSettings s;
        s.outputFile = folder.getChildFile ("out").getChildFile (name);
        s.bitsPerSample = 32;
        s.dither = false;
        return s;
    }

    // Waits for the thread to end before anything is read, because the result fields are written
    // by that thread. A timeout fails the test, but the ASSERT returns only from this helper and
    // not from its caller.
    static void runToEnd (AudioExportThread& job)
    {
        job.startThread();
        ASSERT_TRUE (job.waitForThreadToExit (20000));
    }
};

TEST_F (AudioExportJob, MasterAndThreeStemsMatchTheEnginesOwnRender)
{
    auto s = settings ("Song.wav");
    s.stems = true;
    auto progress = std::make_shared<std::atomic<double>> (0.0);
    AudioExportThread job (progress, set.engine, s, names);
    EXPECT_EQ (job.getThreadName(), "Audio Export");
    runToEnd (job);
    ASSERT_TRUE (job.succeeded) << job.resultMessage;
    EXPECT_FALSE (job.cancelled);
    EXPECT_EQ (job.resultMessage, "4 file(s) exported.");
    EXPECT_DOUBLE_EQ (progress->load(), 1.0);

    const auto out = folder.getChildFile ("out");
    const juce::StringArray expected{out.getChildFile ("Song.wav").getFullPathName(),
                                     out.getChildFile ("Song_Drums.wav").getFullPathName(),
                                     out.getChildFile ("Song_Track3.wav").getFullPathName(),
                                     out.getChildFile ("Song_Lead.wav").getFullPathName()};
    EXPECT_EQ (job.exportedFiles, expected);

    // Each file equals the engine's own export of the same signal, sample for sample.
    const int soloOf[] = {-1, 1, 2, 3};
    float levels[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        const auto file = readAudio (juce::File (expected[i]));
        VirodadTest::SongExportArgs reference;
        // The same file is written anew in every pass, so it has to be read before the next one
        // starts.
        reference.file = folder.getChildFile ("reference.wav");
        reference.bitDepth = 32;
        reference.dither = false;
        reference.soloTrackIndex = soloOf[i];
        juce::String error;
        ASSERT_TRUE (VirodadTest::exportSongToWavFile (set.engine, reference, error)) << error;
        const auto expectedAudio = readAudio (reference.file);
        ASSERT_EQ (file.getNumSamples(), expectedAudio.getNumSamples());
        // At 120 BPM four beats last 2 s, so with the tail the file has 4 s, or 176400 samples at
        // 44100 Hz.
        EXPECT_EQ (file.getNumSamples(), (int) (4 * rate)); // one bar at 120 BPM and the 2 s tail
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < file.getNumSamples(); n += 97)
                ASSERT_EQ (file.getSample (ch, n), expectedAudio.getSample (ch, n)) << expected[i] << " " << n;
        const auto middle = middleLevels (file, (int) rate / 2, (int) rate);
        levels[i] = middle.left + middle.right;
    }
    // Stems scale with their track volumes; the master is their sum.
    EXPECT_GT (levels[1], 0.1f);
    EXPECT_NEAR (levels[2] / levels[1], 0.5f, 0.01f);
    EXPECT_NEAR (levels[3] / levels[1], 0.25f, 0.01f);
    EXPECT_NEAR (levels[0], levels[1] + levels[2] + levels[3], 0.01f);
}

TEST_F (AudioExportJob, StemsOfTickedTracksOnlyAndNothingToExport)
{
    auto s = settings ("Song.flac");
    s.masterMix = false;
    s.stems = true;
    s.format = 1;
    // The bus is ticked but dropped without an error, which leaves the one stem of slot 3.
    s.trackIndices = {3, 0}; // slot 0 is a bus with no content
    AudioExportThread job (nullptr, set.engine, s, names);
    runToEnd (job);
    ASSERT_TRUE (job.succeeded) << job.resultMessage;
    ASSERT_EQ (job.exportedFiles.size(), 1);
    EXPECT_TRUE (job.exportedFiles[0].endsWith ("Song_Lead.flac"));

    // With the bus as the only choice no job remains. That counts as a failure with its own
    // message, not as a cancel.
    s.trackIndices = {0};
    AudioExportThread none (nullptr, set.engine, s, names);
    runToEnd (none);
    EXPECT_FALSE (none.succeeded);
    EXPECT_FALSE (none.cancelled);
    EXPECT_EQ (none.resultMessage, "Nothing selected to export.");
}

TEST_F (AudioExportJob, TheSecondOfThreeFailingKeepsTheFirstAndSkipsTheThird)
{
    auto s = settings ("Song.wav");
    s.masterMix = false;
    s.stems = true;
    // The second stem's name is taken by a folder.
    folder.getChildFile ("out/Song_Track3.wav").createDirectory();
    // The stems run in slot order: Drums is finished and kept, Track3 meets the folder, and Lead
    // is never started.
    AudioExportThread job (nullptr, set.engine, s, names);
    runToEnd (job);
    EXPECT_FALSE (job.succeeded);
    EXPECT_FALSE (job.cancelled);
    EXPECT_TRUE (job.exportedFiles.isEmpty() == false);
    EXPECT_TRUE (folder.getChildFile ("out/Song_Drums.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("out/Song_Lead.wav").exists());
    // The message counts tracks from 1, so slot 2 is "Track 3". Only the start of the reason is
    // compared, as a path follows it.
    EXPECT_TRUE (job.resultMessage.startsWith ("Cannot export audio.\n\nReason: Track 3: The output is a folder: "))
        << job.resultMessage;
    // The marker itself is included in the result, so everything from the settings to the last
    // hint is compared word for word.
    const auto rest = job.resultMessage.fromFirstOccurrenceOf ("\n\nExport settings:\n", true, false);
    EXPECT_EQ (rest, "\n\nExport settings:\n- Output: " + s.outputFile.getFullPathName()
                         + "\n- Format: WAV\n- Range: Complete song\n- Bit depth: 32-bit\n"
                           "- Sample rate: 44100 Hz (current project)\n- Separate tracks: Yes\n\nTry:\n"
                           "1. Ensure the output folder exists and is writable.\n"
                           "2. Ensure the destination file is not open in another app.\n"
                           "3. Retry as WAV 24-bit at 44100 or 48000 Hz.\n");
}

TEST_F (AudioExportJob, ACancelInsideAFileKeepsTheOlderFileOfThatName)
{
    const auto target = folder.getChildFile ("out/Song.wav");
    target.getParentDirectory().createDirectory();
    target.replaceWithText ("older");
    auto s = settings ("Song.wav");
    s.realtime = true; // four seconds of song take four seconds: time to cancel inside
    auto progress = std::make_shared<std::atomic<double>> (0.0);
    AudioExportThread job (progress, set.engine, s, names);
    job.startThread();
    // Waits at most 400 times 10 ms for progress to pass 5 percent, about 0.2 s into the song. The
    // cancel then falls inside the file and neither before nor after it.
    for (int i = 0; i < 400 && progress->load() <= 0.05; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_GT (progress->load(), 0.05);
    job.signalThreadShouldExit();
    ASSERT_TRUE (job.waitForThreadToExit (5000));
    EXPECT_FALSE (job.succeeded);
    EXPECT_TRUE (job.cancelled);
    EXPECT_EQ (job.resultMessage, "Export cancelled.");
    // The old content can only survive if the new audio does not go into the target before it is
    // complete. The count of one file also shows that no partial output stays behind.
    EXPECT_EQ (target.loadFileAsString(), "older");
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (AudioExportJob, Mp3MasterAndStemsInASubfolder)
{
    juce::StringArray searched;
    // Encoding needs an encoder found on this machine, so the test is skipped where there is none.
    if (Virodad::findMp3Encoder (searched) == juce::File())
        GTEST_SKIP() << "no MP3 encoder here";
    auto s = settings ("Song.mp3");
    s.format = 2;
    s.mp3Bitrate = 192000;
    s.stems = true;
    s.stemsSubfolder = true;
    // The list limits the stems only; the master is still exported, and it stays outside the
    // subfolder.
    s.trackIndices = {2};
    AudioExportThread job (nullptr, set.engine, s, names);
    runToEnd (job);
    ASSERT_TRUE (job.succeeded) << job.resultMessage;
    const auto out = folder.getChildFile ("out");
    juce::StringArray expected;
    expected.add (out.getChildFile ("Song.mp3").getFullPathName());
    expected.add (out.getChildFile ("Song Stems/Song_Track3.mp3").getFullPathName());
    EXPECT_EQ (job.exportedFiles, expected);
    for (const auto& path : job.exportedFiles)
    {
        const auto audio = readAudio (juce::File (path));
        // MP3 encoders pad the audio, so the length may differ from 4 s by up to 5 percent of a
        // second, 2205 samples at 44100 Hz.
        EXPECT_NEAR (audio.getNumSamples(), 4 * rate, 0.05 * rate) << path;
        EXPECT_GT (audio.getMagnitude (0, (int) rate / 2, (int) rate), 0.05f) << path;
    }
}

// The threads are never started; only the report built from their settings is checked. An empty
// reason reads "Unknown error", times are rounded to two places, so 1.234 gives 1.23s, and the
// bitrate is shown in kbps.
TEST (AudioExportReport, LinesFollowTheSettings)
{
    HostAudioProcessor engine;
    // No sample rate is set in the first settings, so the report has to take the engine's 48000 Hz
    // and mark it as the project's.
    engine.prepareToPlay (48000.0, 256);
    AudioExportSettings s;
    s.outputFile = juce::File ("/tmp/x/mix.mp3");
    s.format = 2;
    s.mp3Bitrate = 320000;
    s.rangeMode = 1;
    s.rangeStart = 1.234;
    s.rangeEnd = 5.0;
    AudioExportThread mp3 (nullptr, engine, s, {});
    const auto a = mp3.buildFailureReport ({});
    EXPECT_TRUE (a.contains ("Reason: Unknown error\n\n"));
    EXPECT_TRUE (a.contains ("- Format: MP3\n- Range: Selection (1.23s - 5.00s)\n- MP3 bitrate: 320 kbps\n"));
    EXPECT_FALSE (a.contains ("Bit depth"));
    EXPECT_TRUE (a.contains ("- Sample rate: 48000 Hz (current project)\n- Separate tracks: No\n"));

    s.format = 0;
    s.bitsPerSample = 24;
    // A rate chosen in the settings replaces the engine's and loses the "(current project)" note.
    s.sampleRate = 96000.0;
    AudioExportThread wav (nullptr, engine, s, {});
    const auto b = wav.buildFailureReport ("Disk full");
    EXPECT_TRUE (b.contains ("- Bit depth: 24-bit\n- Sample rate: 96000 Hz\n"));
    EXPECT_FALSE (b.contains ("MP3 bitrate"));
    engine.releaseResources();
}
} // namespace
