#include "app/headless/HeadlessRender.h"
#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Virodad::HeadlessRender;

struct ParseCase
{
    std::vector<const char*> arguments;
    const char* error; // empty: parses
};

class HeadlessParse : public ::testing::TestWithParam<ParseCase>
{
};

juce::StringArray toArray (const std::vector<const char*>& list)
{
    juce::StringArray a;
    for (const auto* s : list)
        a.add (s);
    return a;
}

TEST_P (HeadlessParse, ErrorTextIsTheOneForTheOption)
{
    CommandOptions options;
    juce::String error;
    const bool ok = parseArguments (toArray (GetParam().arguments), options, error);
    EXPECT_EQ (ok, juce::String (GetParam().error).isEmpty()) << error;
    EXPECT_EQ (error, juce::String (GetParam().error));
}

INSTANTIATE_TEST_SUITE_P (
    Options, HeadlessParse,
    ::testing::Values (
        ParseCase{{"render", "/p/song.kelv"}, ""}, ParseCase{{"render"}, "Missing project file."},
        ParseCase{{"render", "--output", "x.wav"}, "Missing project file."},
        ParseCase{{"render", "/p/song.kelv", "--output"}, "Missing value for --output"},
        ParseCase{{"render", "/p/song.kelv", "--FORMAT", "ogg"}, "Unsupported export format: ogg"},
        ParseCase{{"render", "/p/song.kelv", "--format", ".FLAC"}, ""},
        ParseCase{{"render", "/p/song.kelv", "--sample-rate", "7999"}, "Sample rate must be between 8000 and 384000 Hz."},
        ParseCase{{"render", "/p/song.kelv", "--sample-rate", "384000"}, ""},
        ParseCase{{"render", "/p/song.kelv", "--sample-rate", "48k"}, "Sample rate must be a finite number."},
        ParseCase{{"render", "/p/song.kelv", "--bit-depth", "20"}, "Bit depth must be 16, 24, or 32."},
        ParseCase{{"render", "/p/song.kelv", "--mp3-bitrate", "16"}, "MP3 bitrate must be between 32 and 320 kbps."},
        ParseCase{{"render", "/p/song.kelv", "--mp3-bitrate", "320000"}, ""},
        ParseCase{{"render", "/p/song.kelv", "--start", "10", "--end", "10"}, "End time must be greater than start time."},
        ParseCase{{"render", "/p/song.kelv", "--end", "5"}, ""},
        ParseCase{{"render", "/p/song.kelv", "--start", "-1"}, "Start time must be non-negative seconds."},
        ParseCase{{"render", "/p/song.kelv", "--end", "nan"}, "End time must be a finite number of seconds."},
        ParseCase{{"render", "/p/song.kelv", "--fold", "Quad"}, "Invalid --fold value 'Quad' (use none|stereo|binaural)"},
        ParseCase{{"render", "/p/song.kelv", "--loud"}, "Unknown option: --loud"}));

TEST (HeadlessCommandLine, TheFirstArgumentOtherThanVerboseDecides)
{
    EXPECT_EQ (findCommandIndex ({"--verbose", "render", "song.kelv"}), 1);
    EXPECT_EQ (findCommandIndex ({"song.kelv", "render"}), -1);
    EXPECT_EQ (findCommandIndex ({"--VERBOSE", "Dump-State", "x"}), 1);
    EXPECT_EQ (findCommandIndex ({"--verbose"}), -1);
    EXPECT_EQ (findCommandIndex ({}), -1);
}

TEST (HeadlessCommandLine, OutputNameAndFormatFollowEachOther)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* file;
        int format;
    };
    const std::vector<Case> cases{
        {{"render", "/p/song.kelv"}, "/p/song.wav", 0},
        {{"render", "/p/song.kelv", "--output", "/o/out.MP3"}, "/o/out.MP3", 2},
        {{"render", "/p/song.kelv", "--output", "/o/out.aiff"}, "/o/out.wav", 0},
        {{"render", "/p/song.kelv", "--format", "flac", "--output", "/o/mix.wav"}, "/o/mix.flac", 1},
        {{"render", "/p/song.kelv", "--output", "'/o/q.flac'"}, "/o/q.flac", 1},
    };
    for (const auto& c : cases)
    {
        CommandOptions options;
        juce::String error;
        ASSERT_TRUE (parseArguments (toArray (c.arguments), options, error)) << error;
        EXPECT_EQ (options.outputFile.getFullPathName(), juce::String (c.file));
        EXPECT_EQ (options.format, c.format);
    }

    CommandOptions tracks;
    juce::String error;
    ASSERT_TRUE (parseArguments ({"rendertracks", "/p/song.kelv"}, tracks, error));
    EXPECT_EQ (tracks.outputFolder.getFullPathName(), "/p/song_tracks");
    EXPECT_EQ (tracks.baseName, "song");

    CommandOptions kbps;
    ASSERT_TRUE (parseArguments ({"render", "/p/s.kelv", "--mp3-bitrate", "192"}, kbps, error));
    EXPECT_EQ (kbps.mp3BitRate, 192000);
}

TEST (HeadlessCommandLine, ProgressLinesComeEveryTenPointsAndAtEveryHundred)
{
    std::vector<int> printed;
    int last = -10;
    for (const double f : {-0.5, -0.1, 0.0, 0.05, 0.099, 0.1, 0.15, 0.37, 0.995, 1.0, 1.0, 1.7})
        if (const int v = progressValueToPrint (f, last); v >= 0)
        {
            printed.push_back (v);
            last = v;
        }
    EXPECT_EQ (printed, (std::vector<int>{0, 10, 37, 99, 100, 100, 100}));
}

TEST (HeadlessCommandLine, TrackFileNamesKeepLettersDigitsDashAndUnderscore)
{
    EXPECT_EQ (cleanFileNamePart ("01_Lead Synth!"), "01_Lead_Synth");
    EXPECT_EQ (cleanFileNamePart ("  ?!  "), "track");
    EXPECT_EQ (cleanFileNamePart ("a-b c/d"), "a-b_cd");
}

//==============================================================================
// The program itself, as a child process with a home folder of its own.
class HeadlessProgram : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File project = folder.getChildFile ("song.kelv");

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    VirodadTest::ChildExit runProgram (const juce::StringArray& arguments)
    {
        juce::StringArray all{VIRODAD_MAIN_PROGRAM};
        all.addArray (arguments);
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        return VirodadTest::runChild (all, 120000, environment);
    }

    // A 441 Hz sine of amplitude 0.5, 2 s at 44.1 kHz, beside the project.
    void writeSample()
    {
        juce::AudioBuffer<float> sine (1, 88200);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * (float)i / 44100.0f));
        juce::WavAudioFormat wav;
        const auto file = folder.getChildFile ("sine.wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
    }

    // Track 0: the sine from beat 0 for 4 beats (one bar at 120 BPM); track 1:
    // an automation clip only; track 2 "Bass": notes on the built-in "sub".
    void writeProject (bool withSample = true)
    {
        if (withSample)
            writeSample();
        project.replaceWithText (R"({
          "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
          "tracks": [
            {"trackId": 1, "index": 0, "type": 1, "name": "Lead Synth!", "volume": 1.0, "contentIds": [1, 9]},
            {"trackId": 2, "index": 1, "type": 1, "name": "Auto", "contentIds": [2]},
            {"trackId": 3, "index": 2, "type": 0, "name": "", "internalInstrumentId": "sub", "contentIds": [3]}
          ],
          "contents": [
            {"id": 1, "trackIndex": 0, "type": 1, "name": "Sine", "startBeat": 0.0, "lengthBeats": 4.0,
             "lengthIsManual": true, "sampleFilePath": "project:sine.wav", "sampleRate": 44100.0},
            {"id": 2, "trackIndex": 1, "type": 2, "name": "Env", "startBeat": 0.0, "lengthBeats": 2.0},
            {"id": 3, "trackIndex": 2, "type": 0, "name": "Notes", "startBeat": 0.0, "lengthBeats": 2.0,
             "notesData": [{"note": 36, "start": 0.0, "duration": 1.0, "velocity": 100},
                           {"note": 38, "start": 1.0, "duration": 1.0, "velocity": 100}]}
          ]})");
    }

    static juce::AudioBuffer<float> readAudio (const juce::File& file, double& rate, int& bits, juce::String& format)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        bits = (int)reader->bitsPerSample;
        format = reader->getFormatName();
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    static juce::StringArray linesWithout (const juce::String& text, const juce::String& logged)
    {
        juce::StringArray lines;
        lines.addLines (text.trimEnd());
        juce::StringArray kept;
        for (const auto& l : lines)
            if (!l.contains (logged))
                kept.add (l);
        return kept;
    }
};

TEST_F (HeadlessProgram, RenderWritesTheMixWithProgressAndTheTail)
{
    writeProject();
    const auto result = runProgram ({"--verbose", "render", project.getFullPathName(), "--bit-depth", "16"});
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    EXPECT_EQ (result.error, "");

    const auto target = folder.getChildFile ("song.wav");
    juce::StringArray lines;
    lines.addLines (result.output);
    EXPECT_TRUE (lines.contains ("Rendering song.kelv -> " + target.getFullPathName()));
    EXPECT_TRUE (lines.contains ("Progress: 0%"));
    EXPECT_TRUE (lines.contains ("Progress: 100%"));
    EXPECT_TRUE (lines.contains ("Rendered: " + target.getFullPathName()));
    EXPECT_TRUE (result.output.contains ("[Headless] command=render project=" + project.getFullPathName()));

    double rate = 0;
    int bits = 0;
    juce::String format;
    const auto audio = readAudio (target, rate, bits, format);
    EXPECT_EQ (format, "WAV file");
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (bits, 16);
    ASSERT_EQ (audio.getNumChannels(), 2);
    // One bar (2 s) and the 2 s tail.
    ASSERT_EQ (audio.getNumSamples(), 4 * 44100);
    // The sine sounds in the first second and the tail is silent but for dither.
    EXPECT_GT (audio.getRMSLevel (0, 22050, 22050), 0.1f);
    EXPECT_LT (audio.getMagnitude (0, 22050, 22050), 0.9f);
    EXPECT_LT (audio.getMagnitude (0, 3 * 44100, 44100), 3.0f / 32768.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
}

TEST_F (HeadlessProgram, RenderTracksWritesOneFilePerTrackThatCanSound)
{
    writeProject();
    const auto result = runProgram ({"rendertracks", project.getFullPathName(), "--format", "FLAC", "--quiet"});
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    const auto out = folder.getChildFile ("song_tracks");
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("Render"))
            lines.add (line);
    const auto first = out.getChildFile ("song_01_Lead_Synth.flac");
    const auto third = out.getChildFile ("song_03_Track_3.flac");
    // Quiet: only the final line.
    EXPECT_EQ (lines, (juce::StringArray{"Rendered 2 track(s)."})) << result.output;
    EXPECT_EQ (result.output, "Rendered 2 track(s).\n");
    EXPECT_FALSE (out.getChildFile ("song_02_Auto.flac").exists());

    double rate = 0;
    int bits = 0;
    juce::String format;
    const auto lead = readAudio (first, rate, bits, format);
    EXPECT_EQ (format, "FLAC file");
    EXPECT_EQ (lead.getNumSamples(), 4 * 44100);
    EXPECT_GT (lead.getRMSLevel (0, 0, 44100), 0.1f);
    const auto bass = readAudio (third, rate, bits, format);
    EXPECT_GT (bass.getRMSLevel (0, 0, 44100), 0.001f);
}

TEST_F (HeadlessProgram, InspectPrintsTheSummary)
{
    writeProject (false);
    const auto inspect = runProgram ({"inspect", project.getFullPathName()});
    ASSERT_EQ (inspect.code, 0) << inspect.error;
    const juce::StringArray expected{"Project: " + project.getFullPathName(),
                                     "Title: song",
                                     "BPM: 120.00",
                                     "Tracks: 3",
                                     "Contents: 3 (1 notes, 1 samples, 0 beats, 1 automation)",
                                     "Note events: 2",
                                     "Estimated duration: 2.00 seconds",
                                     "  [0] Lead Synth! - 1 clip(s) [sample]",
                                     "  [1] Auto - 1 clip(s) [automation]",
                                     "  [2]  - 1 clip(s) [notes]"};
    EXPECT_EQ (linesWithout (inspect.output, "[Headless]"), expected);

    const auto dump = runProgram ({"dump-state", project.getFullPathName()});
    EXPECT_EQ (linesWithout (dump.output, "[Headless]"), expected);
}

TEST_F (HeadlessProgram, FailuresExitWithOneErrorLineAndLeaveNoFile)
{
    writeProject();
    struct Case
    {
        juce::StringArray arguments;
        juce::String error;
        bool usage;
    };
    const auto missing = folder.getChildFile ("none.kelv");
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    const auto unwritable = blocker.getChildFile ("out.wav");
    const std::vector<Case> cases{
        {{"render", missing.getFullPathName()}, "Load failed: Project file does not exist: " + missing.getFullPathName(), false},
        {{"render", project.getFullPathName(), "--format", "ogg"}, "Unsupported export format: ogg", true},
        {{"render", project.getFullPathName(), "--output", unwritable.getFullPathName()},
         "Could not create output directory: " + blocker.getFullPathName(), false},
        {{"inspect", missing.getFullPathName()}, "Project file does not exist: " + missing.getFullPathName(), false},
        {{"render"}, "Missing project file.", true},
    };
    for (const auto& c : cases)
    {
        const auto result = runProgram (c.arguments);
        EXPECT_EQ (result.code, 1) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.error, c.error + "\n");
        EXPECT_EQ (result.output.contains ("Virodad headless commands"), c.usage);
    }
    EXPECT_FALSE (folder.getChildFile ("song.wav").exists());
    EXPECT_FALSE (unwritable.exists());

    // An export into a folder that cannot be written fails and leaves nothing.
    const auto locked = folder.getChildFile ("locked");
    locked.createDirectory();
    locked.setReadOnly (true);
    if (!locked.getChildFile ("probe").create().wasOk()) // root ignores the mode
    {
        const auto result = runProgram ({"render", project.getFullPathName(), "--output",
                                         locked.getChildFile ("mix.wav").getFullPathName()});
        EXPECT_EQ (result.code, 1);
        EXPECT_TRUE (result.error.startsWith ("Render failed: ")) << result.error;
        EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
    locked.setReadOnly (false);

    const auto damaged = folder.getChildFile ("damaged.kelv");
    damaged.replaceWithText ("{ not json");
    const auto inspect = runProgram ({"inspect", damaged.getFullPathName()});
    EXPECT_EQ (inspect.code, 1);
    EXPECT_EQ (inspect.error, "Failed to parse project JSON.\n");
}

TEST_F (HeadlessProgram, HelpPrintsTheUsageAndSucceeds)
{
    for (const auto& arguments : {juce::StringArray{"help"}, juce::StringArray{"render", "x.kelv", "--help"}})
    {
        const auto result = runProgram (arguments);
        EXPECT_EQ (result.code, 0);
        EXPECT_TRUE (result.output.startsWith ("Virodad headless commands\n\n  virodad render")) << result.output;
        EXPECT_TRUE (result.output.contains ("  virodad inspect <project.kelv>"));
        EXPECT_EQ (result.error, "");
    }
}
} // namespace
