/*
 * Checks the headless commands at two levels: the argument parser and small helpers are called
 * directly, and the built program runs as a child process on small JSON projects. The
 * HeadlessProgram fixture gives each test its own folder, can write a sample and a project there,
 * starts the program with a home folder inside it and reads audio back. Tests then compare exit
 * codes, standard output, standard error and the files left behind. Some tests instead call the
 * command, the loader or the exporter in this process, to see what a render leaves changed or to
 * compare its samples with an export.
 */
#include "Common/AudioFormats.h"
#include "app/headless/HeadlessProjectLoad.h"
#include "app/headless/HeadlessRender.h"
#include "effects/framework/BlockSizeFreeEffects.h"
#include "engine/export/SongExport.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "engine/SharedSampleAudio.h"
#include "support/ChildRun.h"
#include "support/SongExportArgs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

#include <sched.h>
#include <sys/stat.h>

namespace
{
using namespace Virodad::HeadlessRender;

struct ParseCase
{
    // Pointers to string literals, which last as long as the program, so GoogleTest can copy and
    // keep the cases freely.
    std::vector<const char*> arguments;
    const char* error; // empty: parses
};

// The empty class only ties the parameter type to the suite name; each ParseCase below becomes a
// test of its own.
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
    // The return value and the error text have to agree: success leaves the text empty, and
    // failure gives exactly the text of the case.
    EXPECT_EQ (ok, juce::String (GetParam().error).isEmpty()) << error;
    EXPECT_EQ (error, juce::String (GetParam().error));
}

// The cases sit at the edges of what is accepted. 7999 Hz is refused and 384000 Hz accepted, and
// an end equal to the start is refused. An option's name is matched without regard to case, since
// --FORMAT ogg fails on the format rather than as an unknown option. A format may be written as
// .FLAC, and a bitrate may be given in bits per second, as 320000 shows.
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
    // The result is the index of the command in the list, here 1 because --verbose comes before
    // it, or -1 when the first other argument is not a command. A project name in front therefore
    // hides a later render, and the spelling of both words may be in any case.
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
        // As the cases show, 0 stands for WAV, 1 for FLAC and 2 for MP3.
        int format;
    };
    // Without --format the extension of the output decides, and an extension that is not exported,
    // such as .aiff, is replaced by .wav. With --format the format wins and the extension follows
    // it, so mix.wav becomes mix.flac. An extension that already fits keeps its spelling, as .MP3
    // does, and quotes around a path are taken off.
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
    // Without --output-dir and --base-name both come from the project's file name: a folder beside
    // the project ending in _tracks, and song as the start of each track's file name.
    ASSERT_TRUE (parseArguments ({"rendertracks", "/p/song.kelv"}, tracks, error));
    EXPECT_EQ (tracks.outputFolder.getFullPathName(), "/p/song_tracks");
    EXPECT_EQ (tracks.baseName, "song");

    CommandOptions kbps;
    ASSERT_TRUE (parseArguments ({"render", "/p/s.kelv", "--mp3-bitrate", "192"}, kbps, error));
    // 192 is read as kilobits and stored as bits per second. Together with the accepted 320000
    // above, this shows that both units can be given.
    EXPECT_EQ (kbps.mp3BitRate, 192000);
}

// The start once, then a line whenever the render has gone ten points past
// the last one printed (the value it has reached, not the mark), and every
// call at the end: small steps, the large offline block's (0.0512 of this
// song each), calls before the start, repeats of the end and past it.
TEST (HeadlessCommandLine, ProgressLinesComeEveryTenPointsAndAtEachCallAtTheEnd)
{
    // Plays the part of the render's caller: it keeps the last value printed and hands it back
    // with each new fraction. A negative result means that nothing is printed and the last value
    // stays as it was.
    const auto printedFor = [] (const std::vector<double>& fractions)
    {
        std::vector<int> printed;
        // Starting ten points below zero lets 0 count as a full step, so the first line can be 0%.
        int last = -10;
        for (const double f : fractions)
            if (const int v = progressValueToPrint (f, last); v >= 0)
            {
                printed.push_back (v);
                // The next step is measured from the value printed, not from a multiple of ten.
                // With steps of 1/64, 20 is followed by 20/64 = 31.25%, printed as 31; the next
                // line then needs 41 and comes at 27/64 = 42.2%, printed as 42.
                last = v;
            }
        return printed;
    };
    // Multiplying k by the step keeps rounding errors from adding up over the calls. The loop
    // stops short of 1.0 and the end is added once by itself, so 100 is expected exactly once at
    // the end of these lists.
    const auto steps = [] (double step)
    {
        std::vector<double> fractions;
        for (int k = 0; k * step < 1.0; ++k)
            fractions.push_back (k * step);
        fractions.push_back (1.0);
        return fractions;
    };
    // Fractions are cut down to whole points, not rounded: 0.995 prints 99. A value past the end,
    // 1.7, prints 100, and the two calls at 1.0 print 100 twice although no ten points lie between
    // them. A NaN adds no line of its own.
    const struct
    {
        std::vector<double> fractions;
        std::vector<int> printed;
    } cases[] = {
        {steps (1.0 / 64.0), {0, 10, 20, 31, 42, 53, 64, 75, 85, 95, 100}},
        {steps (0.0512), {0, 10, 20, 30, 40, 51, 61, 71, 81, 92, 100}},
        {{-0.5, -0.1, 0.0, 0.05, 0.099, 0.1, 0.15, 0.37, 0.995, 1.0, 1.0, 1.7}, {0, 10, 37, 99, 100, 100, 100}},
        {{0.0, 0.35}, {0, 35}},
        {{std::nan (""), 0.0, std::nan (""), 0.1}, {0, 10}},
        {{1.0}, {100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (printedFor (c.fractions), c.printed) << c.fractions.size() << " calls";
}

TEST (HeadlessCommandLine, TrackFileNamesKeepLettersDigitsDashAndUnderscore)
{
    // Spaces inside a name become underscores and other signs are dropped, so a slash in a track
    // name cannot lead into another folder. When nothing usable is left, the part becomes track,
    // which keeps the file name from being empty.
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
    // Each of these three members is built from the one above it, so their order matters. The
    // project file itself does not exist until a test writes it.
    juce::File project = folder.getChildFile ("song.kelv");

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Starts the built program and waits for its result. With HOME inside the test's folder, the
    // settings of the user running the tests neither affect the render nor get changed by it.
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
        // At 441 Hz and 44100 Hz one period is exactly 100 samples, so the 2 s hold 882 whole
        // cycles and the sample ends next to a zero crossing, without a step that would click.
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * (float)i / 44100.0f));
        juce::WavAudioFormat wav;
        const auto file = folder.getChildFile ("sine.wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
        // An ASSERT needs a function that returns void, which is why this helper reports through
        // the test and not through a return value.
        ASSERT_NE (writer, nullptr);
        // The file is completed when the writer is destroyed at the end of this method, so the
        // program finds a whole sample.
        writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
    }

    // Track 0: the sine from beat 0 for 4 beats (one bar at 120 BPM); track 1:
    // an automation clip only; track 2 "Bass": notes on the built-in "sub".
    void writeProject (bool withSample = true)
    {
        // Inspect needs only the project's text. Its test passes false and so also shows that the
        // summary comes out when the sample file is absent.
        if (withSample)
            writeSample();
        // The details here are what other tests look for. The first track lists content 9, which
        // the project does not hold, and inspect counts one clip for it. Its name holds a space
        // and an exclamation mark, so its stem becomes Lead_Synth. The third track has no name, so
        // its stem is called Track_3, and the empty title makes inspect print the file's name.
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

    // The rate, bit depth and format name are written only when a reader was found; on failure
    // they keep the caller's values and the buffer has no channels. Callers start them at zero or
    // empty and check the audio's size.
    static juce::AudioBuffer<float> readAudio (const juce::File& file, double& rate, int& bits, juce::String& format)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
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
};

TEST_F (HeadlessProgram, RenderWritesTheMixWithProgressAndTheTail)
{
    writeProject();
    // No output is named, so the mix is expected beside the project with the extension changed to
    // wav.
    const auto result = runProgram ({"--verbose", "render", project.getFullPathName(), "--bit-depth", "16"});
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;

    const auto target = folder.getChildFile ("song.wav");
    juce::StringArray lines;
    lines.addLines (result.output);
    EXPECT_TRUE (lines.contains ("Rendering song.kelv -> " + target.getFullPathName()));
    juce::StringArray progress;
    for (const auto& line : lines)
        if (line.startsWith ("Progress: "))
            progress.add (line);
    // 0% first, then each line at least ten points on, and 100% at the end.
    ASSERT_GE (progress.size(), 2) << result.output;
    EXPECT_EQ (progress[0], "Progress: 0%");
    EXPECT_EQ (progress[progress.size() - 1], "Progress: 100%");
    for (int i = 1; i < progress.size(); ++i)
    {
        const int before = progress[i - 1].fromFirstOccurrenceOf (": ", false, false).getIntValue();
        const int now = progress[i].fromFirstOccurrenceOf (": ", false, false).getIntValue();
        // The last step may be shorter than ten points, for example from 92 to 100, so 100 is let
        // through by itself.
        EXPECT_TRUE (now == 100 || now >= before + 10) << progress.joinIntoString (" ");
    }
    EXPECT_TRUE (lines.contains ("Rendered: " + target.getFullPathName()));
    // Standard output is the report; --verbose shows the log on standard error.
    EXPECT_EQ (lines[0], "Rendering song.kelv -> " + target.getFullPathName());
    EXPECT_FALSE (result.output.contains ("[Headless]"));
    EXPECT_TRUE (result.error.contains ("[Headless] command=render project=" + project.getFullPathName()));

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
    // This looks at the fourth second, well after the clip and the notes have ended. One step of a
    // 16-bit sample is 1/32768, so three steps leave room for dither and nothing else.
    EXPECT_LT (audio.getMagnitude (0, 3 * 44100, 44100), 3.0f / 32768.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
}

// Dither is on by default; two runs of the program on the same project and
// options write the same bytes, the mix and every track alike.
TEST_F (HeadlessProgram, RendersWithDitherAreRepeatable)
{
    writeProject();
    juce::MemoryBlock first[3], second[3];
    // The two arrays decay to pointers here, so each pass fills the three blocks of its own array:
    // the mix, the first track and the third track.
    for (auto* files : {first, second})
    {
        const auto mix = folder.getChildFile ("mix.wav");
        const auto stems = folder.getChildFile ("stems");
        // Both passes use the same output paths, so a difference in the bytes cannot come from a
        // name.
        ASSERT_EQ (runProgram ({"render", project.getFullPathName(), "--bit-depth", "16", "--output", mix.getFullPathName(),
                                "--quiet"})
                       .code,
                   0);
        ASSERT_EQ (runProgram ({"rendertracks", project.getFullPathName(), "--bit-depth", "16", "--output-dir",
                                stems.getFullPathName(), "--quiet"})
                       .code,
                   0);
        ASSERT_TRUE (mix.loadFileAsData (files[0]));
        ASSERT_TRUE (stems.getChildFile ("song_01_Lead_Synth.wav").loadFileAsData (files[1]));
        ASSERT_TRUE (stems.getChildFile ("song_03_Track_3.wav").loadFileAsData (files[2]));
        // The files are removed before the second pass, so it can only load what the second run
        // has written.
        mix.deleteFile();
        stems.deleteRecursively();
    }
    for (int i = 0; i < 3; ++i)
    {
        // A plain WAV header takes 44 bytes. Without this check, two files holding no audio would
        // count as a successful comparison.
        EXPECT_GT (first[i].getSize(), 44u) << i;
        EXPECT_TRUE (first[i] == second[i]) << "file " << i << " differs between two renders";
    }
    // The dither is there: the silent tail of the mix is not all zero.
    double rate = 0;
    int bits = 0;
    juce::String format;
    const auto mix = folder.getChildFile ("again.wav");
    // The rendered files are gone by now and the reader works on files, so the bytes of the first
    // mix are written out again.
    mix.replaceWithData (first[0].getData(), first[0].getSize());
    const auto audio = readAudio (mix, rate, bits, format);
    ASSERT_EQ (audio.getNumSamples(), 4 * 44100);
    EXPECT_GT (audio.getMagnitude (0, 3 * 44100, 44100), 0.0f);
}

// A command run inside a process that goes on to play (a test binary) leaves
// the page setting as it found it, whichever it was and whether it succeeded.
TEST_F (HeadlessProgram, ACommandRunInProcessPutsThePageSettingBack)
{
    writeProject();
    const auto output = folder.getChildFile ("in-process.wav").getFullPathName();
    // Both starting values are tried with three commands, the last of which fails because its
    // project does not exist. A command that simply ended with a fixed value would fail for one of
    // the two.
    for (const bool before : {true, false})
        for (const auto& command : {juce::StringArray{"render", project.getFullPathName(), "--output", output, "--quiet"},
                                    juce::StringArray{"rendertracks", project.getFullPathName(), "--output-dir",
                                                      folder.getChildFile ("stems").getFullPathName(), "--quiet"},
                                    juce::StringArray{"render", folder.getChildFile ("missing.kelv").getFullPathName()}})
        {
            setPagesBackedWhenPrepared (before);
            // The exit code is not checked here because the third command is meant to fail; the
            // point is the setting that is left after it.
            run (command);
            EXPECT_EQ (pagesBackedWhenPrepared(), before) << command.joinIntoString (" ");
        }
    // The tests of this binary share one process, so the setting is put to true for those that
    // follow.
    setPagesBackedWhenPrepared (true);
    // Shows that the render above did run and write its file, since a command that stopped early
    // would leave the setting alone too.
    EXPECT_TRUE (juce::File (output).existsAsFile());
}

// Only the program's own command, after which the process ends, gives the
// render's memory back early: run in a process that goes on, a render leaves
// the audio that others hold (here the project's sample) as it was.
TEST_F (HeadlessProgram, ACommandRunInProcessLeavesTheAudioOthersHold)
{
    writeProject();
    // Holds the project's sample through the shared reader for the length of the test, as another
    // part of a running program would while a render works on the same file.
    Virodad::SharedSampleFile held;
    juce::String why;
    ASSERT_TRUE (Virodad::readSharedSampleFile (folder.getChildFile ("sine.wav"), held, why)) << why;
    // The copy constructor of the buffer copies the samples, so the copy keeps the values from
    // before the renders even if the shared memory should change.
    const juce::AudioBuffer<float> copy (*held.audio);
    for (const auto& command :
         {juce::StringArray{"render", project.getFullPathName(), "--output",
                            folder.getChildFile ("in-process.wav").getFullPathName(), "--quiet"},
          juce::StringArray{"rendertracks", project.getFullPathName(), "--output-dir",
                            folder.getChildFile ("stems").getFullPathName(), "--quiet"}})
    {
        ASSERT_EQ (run (command), 0) << command.joinIntoString (" ");
        bool same = true;
        // The sample has a single channel, so channel 0 covers it completely. Gathering the result
        // in a flag gives one message per command instead of one per sample.
        for (int i = 0; i < copy.getNumSamples(); ++i)
            same = same && held.audio->getSample (0, i) == copy.getSample (0, i);
        EXPECT_TRUE (same) << command.joinIntoString (" ");
    }
}

TEST_F (HeadlessProgram, RenderTracksWritesOneFilePerTrackThatCanSound)
{
    writeProject();
    // Only the format is given, in capitals, so the output folder and the base name come from the
    // project: song_tracks with files starting with song.
    const auto result = runProgram ({"rendertracks", project.getFullPathName(), "--format", "FLAC", "--quiet"});
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    const auto out = folder.getChildFile ("song_tracks");
    juce::StringArray lines;
    // Keeps the report's own lines, which all start with Render, and drops whatever else may be
    // printed, so that the whole list can be compared in order.
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("Render"))
            lines.add (line);
    // The number in a file name is the track's place in the project, not a count of the files
    // written. The second track holds only automation and gets no file, so the numbers go from 01
    // to 03.
    const auto first = out.getChildFile ("song_01_Lead_Synth.flac");
    const auto third = out.getChildFile ("song_03_Track_3.flac");
    // Quiet: no progress lines, the rest as always.
    EXPECT_EQ (lines, (juce::StringArray{"Rendering 2 track(s) to " + out.getFullPathName(),
                                         "Rendered track: " + first.getFullPathName(),
                                         "Rendered track: " + third.getFullPathName(), "Rendered 2 track(s)."}))
        << result.output;
    EXPECT_FALSE (result.output.contains ("%")) << result.output;
    EXPECT_FALSE (out.getChildFile ("song_02_Auto.flac").exists());

    double rate = 0;
    int bits = 0;
    juce::String format;
    const auto lead = readAudio (first, rate, bits, format);
    EXPECT_EQ (format, "FLAC file");
    // The stem runs as long as the mix: the 2 s of the song and the 2 s tail.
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
    // The title falls back to the file's name because the stored one is empty. The duration is the
    // end of the longest clip, four beats at 120 BPM or 2 s, without the tail a render adds. The
    // list is compared whole, so an added or missing line fails as well.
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
    EXPECT_EQ (juce::StringArray::fromLines (inspect.output.trimEnd()), expected);
    EXPECT_EQ (inspect.error, "");

    const auto dump = runProgram ({"dump-state", project.getFullPathName()});
    // dump-state is expected to print exactly the same summary as inspect.
    EXPECT_EQ (juce::StringArray::fromLines (dump.output.trimEnd()), expected);
}

TEST_F (HeadlessProgram, InspectAcceptsWhatALoadAcceptsAndNothingElse)
{
    // Builds a valid JSON object of 10002 properties, the version and 10001 more, which the loader
    // is expected to refuse as it refuses damaged JSON.
    juce::String manyProperties = "{\"version\":1";
    for (int i = 0; i < 10001; ++i)
        manyProperties << ",\"p" << i << "\":" << i;
    manyProperties << "}";
    const auto fifo = folder.getChildFile ("pipe.kelv");
    // Opening a FIFO to read waits until something opens it to write, which does not happen here.
    // A program that opened the file before checking its kind would hang, and the timedOut check
    // below would show it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* what;
        juce::String text; // empty: the FIFO
        juce::String error;
    };
    const std::vector<Case> cases{
        {"newer version", "{\"version\":999}",
         "This project uses file format version 999 but this software only supports up to version 1. Use 'Help -> "
         "Check for updates' to update your software."},
        {"no version", "{\"tracks\":[]}", "Invalid project file: Missing version."},
        {"too many properties", manyProperties, "Failed to parse project JSON."},
        {"a FIFO", {}, "Not a regular file: " + fifo.getFullPathName()},
    };
    for (const auto& c : cases)
    {
        // An empty text selects the FIFO. The other cases share one file name, each overwriting
        // the one before.
        const auto file = c.text.isEmpty() ? fifo : folder.getChildFile ("case.kelv");
        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }
        const auto result = runProgram ({"inspect", file.getFullPathName()});
        EXPECT_FALSE (result.timedOut) << c.what;
        EXPECT_EQ (result.code, 1) << c.what;
        // Nothing may be printed on standard output, not even the first lines of a summary, before
        // the project is known to be acceptable.
        EXPECT_EQ (result.output, "") << c.what;
        EXPECT_EQ (result.error, c.error + "\n") << c.what;
    }

    // A title that is no text reads as none, as the loader reads it.
    const auto odd = folder.getChildFile ("odd.kelv");
    ASSERT_TRUE (odd.replaceWithText ("{\"version\":1,\"projectTitle\":{\"a\":1},\"tracks\":[]}"));
    const auto result = runProgram ({"inspect", odd.getFullPathName()});
    EXPECT_EQ (result.code, 0) << result.error;
    // The stored title is a JSON object here, so the file's name, odd, takes its place and the
    // command still succeeds.
    EXPECT_TRUE (result.output.startsWith ("Project: " + odd.getFullPathName() + "\nTitle: odd\n")) << result.output;
}

TEST_F (HeadlessProgram, FailuresExitWithOneErrorLineAndLeaveNoFile)
{
    writeProject();
    struct Case
    {
        juce::StringArray arguments;
        juce::String error;
        // Whether the list of commands is printed on standard output. As the cases show, a mistake
        // in the arguments prints it, while a missing project or an output that cannot be made
        // does not.
        bool usage;
    };
    const auto missing = folder.getChildFile ("none.kelv");
    const auto blocker = folder.getChildFile ("blocker");
    // A regular file stands where the output needs a folder. Creating the folder fails for every
    // user, root included, so this case needs no condition like the one for the locked folder
    // below.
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
        // The error stream is compared whole: one line and nothing after it, even when the usage
        // goes to standard output.
        EXPECT_EQ (result.error, c.error + "\n");
        EXPECT_EQ (result.output.contains ("Virodad headless commands"), c.usage);
    }
    EXPECT_FALSE (folder.getChildFile ("song.wav").exists());
    EXPECT_FALSE (unwritable.exists());

    // An export into a folder that cannot be written fails and leaves nothing.
    const auto locked = folder.getChildFile ("locked");
    locked.createDirectory();
    locked.setReadOnly (true);
    // The probe tells whether the mode takes effect for this user. For root the file is created
    // and the part inside is skipped, because the render would succeed there.
    if (!locked.getChildFile ("probe").create().wasOk()) // root ignores the mode
    {
        const auto result = runProgram ({"render", project.getFullPathName(), "--output",
                                         locked.getChildFile ("mix.wav").getFullPathName()});
        EXPECT_EQ (result.code, 1);
        EXPECT_TRUE (result.error.startsWith ("Render failed: ")) << result.error;
        // Counts folders and files of any name, so a half-written temporary would be noticed as
        // well as the target.
        EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
    locked.setReadOnly (false);

    const auto damaged = folder.getChildFile ("damaged.kelv");
    damaged.replaceWithText ("{ not json");
    const auto inspect = runProgram ({"inspect", damaged.getFullPathName()});
    EXPECT_EQ (inspect.code, 1);
    EXPECT_EQ (inspect.error, "Failed to parse project JSON.\n");
}

TEST_F (HeadlessProgram, ARenderNeverWritesOverTheProjectOrItsInputs)
{
    writeProject();
    const auto sample = folder.getChildFile ("sine.wav");
    // The size is noted before any command runs and compared at the end, since a render written
    // over the sample would change it.
    const auto sampleBytes = sample.getSize();
    const auto link = folder.getChildFile ("link.wav");
    // The link gives the sample a second name. A check that only compared path texts would let the
    // render write through it into the sample.
    ASSERT_TRUE (sample.createSymbolicLink (link, true));
    // A project whose own name ends in ".wav", rendered without --output or onto itself.
    const auto wavProject = folder.getChildFile ("take.wav");
    ASSERT_TRUE (project.copyFileTo (wavProject));
    const auto wavProjectText = wavProject.loadFileAsString();
    const auto existingFolder = folder.getChildFile ("x.wav");
    // A folder whose name looks like an audio file, to show that the kind of the existing target
    // is checked and not only its name.
    ASSERT_TRUE (existingFolder.createDirectory());

    struct Case
    {
        juce::StringArray arguments;
        juce::String error;
    };
    const std::vector<Case> cases{
        {{"render", project.getFullPathName(), "--output", sample.getFullPathName()},
         "Render refused: The output is a file the project uses: " + sample.getFullPathName()},
        {{"render", project.getFullPathName(), "--output", link.getFullPathName()},
         "Render refused: The output is a file the project uses: " + link.getFullPathName()},
        {{"render", wavProject.getFullPathName()},
         "Render refused: The output is the project file itself: " + wavProject.getFullPathName()},
        {{"render", wavProject.getFullPathName(), "--output", wavProject.getFullPathName()},
         "Render refused: The output is the project file itself: " + wavProject.getFullPathName()},
        {{"render", project.getFullPathName(), "--output", existingFolder.getFullPathName()},
         "Render refused: The output is a folder: " + existingFolder.getFullPathName()},
    };
    // The expected text names the path as it was given, so for the link it is the link's path and
    // not that of the sample behind it.
    for (const auto& c : cases)
    {
        const auto result = runProgram (c.arguments);
        EXPECT_EQ (result.code, 1) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.error, c.error + "\n") << c.arguments.joinIntoString (" ");
    }

    // Track files too: a base name that makes the first track's file the sample the project plays.
    const auto trackSample = folder.getChildFile ("sine_01_Lead_Synth.wav");
    ASSERT_TRUE (sample.copyFileTo (trackSample));
    // The project is pointed at the copy only now, because the cases above depend on it playing
    // sine.wav.
    ASSERT_TRUE (project.replaceWithText (
        project.loadFileAsString().replace ("project:sine.wav", "project:sine_01_Lead_Synth.wav")));
    const auto tracks = runProgram (
        {"rendertracks", project.getFullPathName(), "--output-dir", folder.getFullPathName(), "--base-name", "sine"});
    EXPECT_EQ (tracks.code, 1);
    EXPECT_EQ (tracks.error, "Render refused: The output is a file the project uses: " + trackSample.getFullPathName() + "\n");
    // The refusal covers the whole command: the third track, whose own file would clash with
    // nothing, is not written either.
    EXPECT_FALSE (folder.getChildFile ("sine_03_Track_3.wav").exists());
    EXPECT_EQ (sample.getSize(), sampleBytes);
    EXPECT_EQ (trackSample.getSize(), sampleBytes);
    EXPECT_EQ (wavProject.loadFileAsString(), wavProjectText);
    EXPECT_TRUE (existingFolder.isDirectory());
    // The link must still be a link; a render that replaced its target by renaming a new file over
    // it would leave a regular file.
    EXPECT_TRUE (link.isSymbolicLink());
}

TEST_F (HeadlessProgram, ABaseNameIsAFileNameNotAPath)
{
    writeProject();
    // A path in the base name is refused with an error, whereas the text of a track's name only
    // loses the signs that do not belong in a file name.
    const auto result = runProgram ({"rendertracks", project.getFullPathName(), "--base-name", "../escaped"});
    EXPECT_EQ (result.code, 1);
    EXPECT_TRUE (result.error.startsWith ("Base name must be a file name, not a path: ../escaped\n")) << result.error;
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false, "escaped*").size(), 0);
}

TEST_F (HeadlessProgram, RendersThatWouldNotEndOrCannotBeWrittenAsAskedAreRefused)
{
    writeProject();
    const auto far = folder.getChildFile ("far.kelv");
    // Wraps the text of one clip in a project with a single track. The track lists content 77, so
    // the clip has to use that id.
    const auto farText = [] (const char* clip)
    {
        return juce::String (R"({"version": 1, "global": {"bpm": 120.0},
          "tracks": [{"trackId": 4, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": [77]}],
          "contents": [)") + clip + "]}";
    };
    struct Case
    {
        juce::String project; // empty: the fixture's
        juce::StringArray options;
        juce::String error;
    };
    // The large numbers test the conversion to samples as well as the limit. 3e14 s at 44100 Hz is
    // about 1.3e19 samples, more than a signed 64-bit integer holds, and 1e308 beats turned into
    // samples exceed even a double. The clip at beat 10000000 starts 5000000 s into the song at
    // 120 BPM, far beyond 86400 s. The limit therefore has to be applied while the values are
    // still in seconds.
    const std::vector<Case> cases{
        {{}, {"--end", "100000"}, "End time must be at most 86400 seconds (24 hours)."},
        {{}, {"--end", "3e14"}, "End time must be at most 86400 seconds (24 hours)."},
        {{}, {"--start", "1e300"}, "Start time must be at most 86400 seconds (24 hours)."},
        {{}, {"--end", "0"}, "End time must be greater than start time."},
        {{}, {"--format", "flac", "--bit-depth", "32"}, "FLAC holds at most 24 bits: use --bit-depth 16 or 24."},
        {farText (R"({"id": 77, "trackIndex": 0, "type": 0, "name": "Far", "startBeat": 10000000, "lengthBeats": 4,
                      "notesData": [{"note": 40, "start": 0, "duration": 1, "velocity": 90}]})"),
         {},
         "Render failed: Clip \"Far\" on track 1 ends beyond the 24-hour limit of a render (use --end to render a part)."},
        {farText (R"({"id": 77, "trackIndex": 0, "type": 0, "name": "Long", "startBeat": 0, "lengthBeats": 1e308,
                      "notesData": [{"note": 40, "start": 0, "duration": 1, "velocity": 90}]})"),
         {},
         "Render failed: Clip \"Long\" on track 1 ends beyond the 24-hour limit of a render (use --end to render a part)."},
    };
    for (const auto& c : cases)
    {
        const auto source = c.project.isEmpty() ? project : far;
        if (c.project.isNotEmpty())
        {
            ASSERT_TRUE (far.replaceWithText (c.project));
        }
        // The output is named for every case, so the single search at the end can tell whether any
        // of them left a file.
        juce::StringArray arguments{"render", source.getFullPathName(), "--output",
                                    folder.getChildFile ("mix.wav").getFullPathName()};
        arguments.addArray (c.options);
        const auto result = runProgram (arguments);
        EXPECT_FALSE (result.timedOut) << c.error;
        EXPECT_EQ (result.code, 1) << c.error;
        EXPECT_EQ (result.error.upToFirstOccurrenceOf ("\n", false, false), c.error);
    }
    // The pattern also matches temporaries whose names begin with that of the target, not just
    // mix.wav.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "mix*").size(), 0);
}

TEST_F (HeadlessProgram, ATrackBeyondTheEnginesSlotsFailsTheRender)
{
    juce::String tracks;
    // Builds 130 tracks with indexes 0 to 129. Only the last one has an instrument and a clip, so
    // it is the one that would be missing from the file.
    for (int i = 0; i < 130; ++i)
        tracks << (i > 0 ? "," : "") << "{\"trackId\":" << 500 + i << ",\"index\":" << i
               << ",\"type\":0,\"name\":\"T" << i + 1 << "\"" << (i == 129 ? ",\"internalInstrumentId\":\"sub\",\"contentIds\":[5]" : "")
               << "}";
    ASSERT_TRUE (project.replaceWithText (
        "{\"version\":1,\"tracks\":[" + tracks +
        "],\"contents\":[{\"id\":5,\"trackIndex\":129,\"type\":0,\"name\":\"Tune\",\"startBeat\":0,"
        "\"lengthBeats\":4,\"notesData\":[{\"note\":40,\"start\":0,\"duration\":2,\"velocity\":100}]}]}"));
    const auto mix = folder.getChildFile ("mix.wav");
    const auto result = runProgram ({"render", project.getFullPathName(), "--output", mix.getFullPathName()});
    EXPECT_EQ (result.code, 1);
    // The warning counts both tracks past the 128th. The failure below names only track 130,
    // because track 129 holds nothing to play.
    EXPECT_TRUE (result.error.contains ("Warning: 2 track(s) beyond the first 128 are not played")) << result.error;
    EXPECT_TRUE (result.error.contains ("Render failed: Track 130 \"T130\" is beyond the 128 tracks the engine plays."))
        << result.error;
    EXPECT_FALSE (mix.exists());
}

TEST_F (HeadlessProgram, TwoRendersOfTheDemoAreTheSameToTheByte)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    ASSERT_TRUE (demo.existsAsFile());
    juce::MemoryBlock first;
    // The same project is rendered twice under different names. The first pass keeps its bytes as
    // the reference, and the second compares its own with them.
    for (const auto* name : {"one.wav", "two.wav"})
    {
        const auto out = folder.getChildFile (name);
        // Dither is off here, so equal bytes say something about the engine itself; the
        // repeatability with dither has its own test above.
        const auto result = runProgram ({"render", demo.getFullPathName(), "--output", out.getFullPathName(),
                                         "--no-dither", "--quiet"});
        ASSERT_EQ (result.code, 0) << result.error;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (out.loadFileAsData (bytes));
        if (first.getSize() == 0)
            first = bytes;
        else
            EXPECT_TRUE (bytes == first) << "the renders differ";
    }
}

TEST_F (HeadlessProgram, ARenderRemovesItsOwnStaleTemporaries)
{
    writeProject();
    // Both groups of files get the same old time, so the name alone decides which of them are
    // removed.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (3);
    // Names that are cleared: the target's name, then _temp and one to eight hexadecimal digits.
    const char* stale[] = {"song_temp1a2b3c4d.wav", "song_temp0.wav"};
    // Names that look similar but stay: the first ends in letters that are not hexadecimal digits,
    // the second belongs to another target, and the third has nine digits.
    const char* kept[] = {"song_tempnotes.wav", "other_temp1a2b3c4d.wav", "song_temp1a2b3c4d5.wav"};
    for (const auto* name : stale)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("partial") &&
                     folder.getChildFile (name).setLastModificationTime (old));
    for (const auto* name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("partial") &&
                     folder.getChildFile (name).setLastModificationTime (old));
    const auto result = runProgram ({"render", project.getFullPathName(), "--quiet"});
    ASSERT_EQ (result.code, 0) << result.error;
    for (const auto* name : stale)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
    for (const auto* name : kept)
        EXPECT_TRUE (folder.getChildFile (name).exists()) << name;
    EXPECT_TRUE (folder.getChildFile ("song.wav").existsAsFile());
}

// A small many-track song: each track plays one loop in four clips end to end
// through a delay, the last track also through a reverb. Clips that play one
// file share its audio; the render must be the same sample for sample as when
// every clip reads a file of its own with the same content.
TEST_F (HeadlessProgram, ClipsSharingAFileRenderAsClipsWithFilesOfTheirOwn)
{
    constexpr int tracks = 4, clipsPerTrack = 4;
    juce::WavAudioFormat wav;
    // The seed fixes both the tone and the noise, so two files written with the same seed have the
    // same content. The clips with files of their own rely on this.
    auto writeLoop = [&] (const juce::File& file, int seed)
    {
        juce::AudioBuffer<float> loop (2, 88200);
        juce::Random random (seed);
        // The envelope starts again every 22050 samples, one beat at 120 BPM, and falls by a
        // factor of e^6, about 400, within it. The different pitch per channel and seed makes
        // swapped channels or tracks show up in the comparison.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < loop.getNumSamples(); ++i)
                loop.setSample (ch, i,
                                0.4f * std::exp (-6.0f * (float)(i % 22050) / 22050.0f) *
                                        std::sin (0.02f * (float)(seed + ch + 1) * (float)i) +
                                    0.05f * (random.nextFloat() - 0.5f));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (loop, 0, loop.getNumSamples());
    };

    // Writes the project in one of two forms and returns the rendered audio. The forms differ only
    // in the file each clip names; positions, ids, effects and levels are the same.
    auto render = [&] (bool shared) -> juce::AudioBuffer<float>
    {
        juce::StringArray trackTexts, contentTexts;
        int nextId = 1;
        for (int t = 0; t < tracks; ++t)
        {
            juce::StringArray ids;
            for (int c = 0; c < clipsPerTrack; ++c, ++nextId)
            {
                // The first clips of track 0 read loop0.wav when shared, or loop0_0.wav and
                // loop0_1.wav when each has its own.
                const auto name = "loop" + juce::String (t) + (shared ? juce::String() : "_" + juce::String (c)) + ".wav";
                // A file is written at its first use only, which gives 4 files for the shared form
                // and 16 for the other. Both get the seed t + 1, so a track's loop is the same in
                // either form.
                if (!folder.getChildFile (name).existsAsFile())
                    writeLoop (folder.getChildFile (name), t + 1);
                // The clips start at beats 0, 4, 8 and 12. Each lasts four beats or 2 s, exactly
                // the length of a loop, so they follow each other without a gap.
                contentTexts.add (R"({"id": )" + juce::String (nextId) + R"(, "trackIndex": )" + juce::String (t) +
                                  R"(, "type": 1, "name": "Loop", "startBeat": )" + juce::String (c * 4) +
                                  R"(.0, "lengthBeats": 4.0, "lengthIsManual": true, "sampleFilePath": "project:)" +
                                  name + R"(", "sampleRate": 44100.0})");
                ids.add (juce::String (nextId));
            }
            juce::String effects = R"([{"uid": "delay-)" + juce::String (t) +
                                   R"(", "isInternal": true, "internalPluginId": "delay", "name": "Delay",
                "internalState": {"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25,
                                  "dryWet": 0.25, "stateVersion": 1}})";
            // The reverb comes after the delay, on the last track only.
            if (t == tracks - 1)
                effects << R"(, {"uid": "reverb", "isInternal": true, "internalPluginId": "reverb2", "name": "Reverb",
                    "internalState": {"mode": 1, "mix": 0.3, "stateVersion": 1}})";
            effects << "]";
            // The pans spread evenly from -0.8 to 0.8. The factor 1.6 comes first, so the product
            // is a double and the division by 3 is not an integer one.
            trackTexts.add (R"({"trackId": )" + juce::String (t + 1) + R"(, "index": )" + juce::String (t) +
                            R"(, "type": 1, "name": "T", "volume": 0.25, "pan": )" +
                            juce::String (-0.8 + 1.6 * t / (tracks - 1)) + R"(, "contentIds": [)" +
                            ids.joinIntoString (", ") + R"(], "effects": )" + effects + "}");
        }
        project.replaceWithText (R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [)" +
                                 trackTexts.joinIntoString (",\n") + R"(], "contents": [)" +
                                 contentTexts.joinIntoString (",\n") + "]}");
        const auto target = folder.getChildFile (shared ? "shared.wav" : "own.wav");
        const auto result = runProgram ({"render", project.getFullPathName(), "--output", target.getFullPathName(),
                                         "--bit-depth", "32", "--no-dither", "--quiet"});
        // The lambda returns audio, so a failure can only be noted here. The empty buffer of a
        // missing file then stops the test at the channel check.
        EXPECT_EQ (result.code, 0) << result.output << result.error;
        double rate = 0;
        int bits = 0;
        juce::String format;
        return readAudio (target, rate, bits, format);
    };

    const auto shared = render (true);
    const auto own = render (false);
    ASSERT_EQ (shared.getNumChannels(), 2);
    ASSERT_EQ (shared.getNumSamples(), own.getNumSamples());
    // Longer than the 8 s of clips, so the comparison also covers the tail with the last echoes
    // and the reverb.
    EXPECT_GT (shared.getNumSamples(), clipsPerTrack * 88200);
    EXPECT_GT (shared.getRMSLevel (0, 0, clipsPerTrack * 88200), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < shared.getNumSamples(); ++i)
            ASSERT_EQ (shared.getSample (ch, i), own.getSample (ch, i)) << ch << " " << i;
}

// The headless render and the program's own export of the project loaded at
// the live block write the same samples: audio tracks, an instrument track,
// a folded surround master.
TEST_F (HeadlessProgram, TheRenderWritesWhatAnExportOfTheProjectLoadedAtTheLiveBlockWrites)
{
    writeSample();
    const juce::String delay = R"({"uid": "d1", "isInternal": true, "internalPluginId": "delay", "name": "Delay",
        "internalState": {"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25, "dryWet": 0.25,
                          "stateVersion": 1}})";
    const juce::String reverb = R"({"uid": "r1", "isInternal": true, "internalPluginId": "reverb2", "name": "Reverb",
        "internalState": {"mode": 1, "mix": 0.3, "stateVersion": 1}})";
    // The spacing in this text matters, since the second clip is made from it by replacing exact
    // pieces; a changed space would leave the copy as it was.
    const juce::String sine = R"({"id": 1, "trackIndex": 0, "type": 1, "name": "Sine", "startBeat": 0.0,
        "lengthBeats": 4.0, "lengthIsManual": true, "sampleFilePath": "project:sine.wav", "sampleRate": 44100.0})";
    const juce::String audioTracks = R"({"trackId": 1, "index": 0, "type": 1, "name": "A", "volume": 0.5, "pan": -0.5,
            "contentIds": [1], "effects": [)" + delay + ", " + reverb + R"(]},
          {"trackId": 2, "index": 1, "type": 1, "name": "B", "volume": 0.5, "pan": 0.5, "contentIds": [2],
            "effects": [)" + delay + "]}";
    // The second clip plays the same sample on the second track from beat 1, so the two tracks
    // overlap without being identical.
    const juce::String audioClips =
        sine + ", " + juce::String (sine).replace (R"("id": 1, "trackIndex": 0)", R"("id": 2, "trackIndex": 1)")
                          .replace (R"("startBeat": 0.0)", R"("startBeat": 1.0)");
    struct Case
    {
        const char* name;
        // The global text goes directly after the tempo in the same JSON object, so it is either
        // empty or begins with a comma.
        juce::String tracks, contents, global;
        bool fold; // a 5.1 master folded to stereo
    };
    const std::vector<Case> cases{
        {"audio tracks", audioTracks, audioClips, {}, false},
        {"an instrument track", R"({"trackId": 1, "index": 0, "type": 1, "name": "A", "contentIds": [1],
            "effects": [)" + delay + R"(]},
          {"trackId": 2, "index": 1, "type": 0, "name": "Bass", "internalInstrumentId": "sub", "contentIds": [2],
            "effects": [)" + reverb + "]}",
         sine + R"(, {"id": 2, "trackIndex": 1, "type": 0, "name": "Notes", "startBeat": 0.0, "lengthBeats": 4.0,
             "notesData": [{"note": 36, "start": 0.0, "duration": 1.5, "velocity": 100},
                           {"note": 43, "start": 2.0, "duration": 1.0, "velocity": 90}]})",
         {}, false},
        {"a folded surround master", audioTracks, audioClips, R"(, "masterLayout": 1)", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        project.replaceWithText (R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0)" + c.global
                                 + R"(}, "tracks": [)" + c.tracks + R"(], "contents": [)" + c.contents + "]}");

        const auto rendered = folder.getChildFile ("rendered.wav");
        juce::StringArray arguments{"render", project.getFullPathName(), "--output", rendered.getFullPathName(),
                                    "--bit-depth", "32", "--sample-rate", "44100", "--no-dither", "--quiet"};
        if (c.fold)
            arguments.addArray ({"--fold", "stereo"});
        const auto result = runProgram (arguments);
        ASSERT_EQ (result.code, 0) << result.output << result.error;

        // A new set for each case, so no echo, reverb or setting of the case before can reach the
        // export.
        EngineSet set;
        // The loader returns its error as text, so an empty string means that the project is
        // loaded.
        ASSERT_EQ (loadProjectHeadless (project, 44100.0, set), "");
        // Makes sure that this side really runs in blocks of 512 samples. The comparison is about
        // that block size, and the test would lose its meaning if the loader chose another.
        ASSERT_EQ (set.engine.getEngineBlockSize(), 512);
        // The request repeats the options given to the program above: 32 bits, 44100 Hz and no
        // dither. A change to one side has to be made on the other too.
        VirodadTest::SongExportArgs request;
        request.file = folder.getChildFile ("exported.wav");
        request.bitDepth = 32;
        request.sampleRate = 44100.0;
        request.dither = false;
        request.fold = c.fold ? Virodad::ExportFold::StereoFold : Virodad::ExportFold::Discrete;
        juce::String error;
        ASSERT_TRUE (VirodadTest::exportSongToWavFile (set.engine, request, error)) << error;

        double rate = 0;
        int bits = 0;
        juce::String format;
        const auto written = readAudio (rendered, rate, bits, format);
        // The rate, depth and format variables are reused and overwritten here; the test only
        // looks at the samples.
        const auto expected = readAudio (request.file, rate, bits, format);
        ASSERT_EQ (written.getNumChannels(), 2);
        ASSERT_EQ (written.getNumSamples(), expected.getNumSamples());
        EXPECT_GT (written.getRMSLevel (0, 0, 88200), 0.01f);
        EXPECT_GT (written.getRMSLevel (1, 88200, 88200), 0.001f); // the echoes and the reverb tail
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < written.getNumSamples(); ++i)
                ASSERT_EQ (written.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
    }
}

// A hand-written project of sparse track ids, a bus fed by sends, a delay on
// every track and reverbs on a track and the bus, rendered by the program on
// 2, 3, 5 and 9 CPUs (1, 2, 4 and 8 render workers beside its own thread):
// each file is the same to the byte, whichever thread rendered or summed what.
TEST_F (HeadlessProgram, TheRenderIsTheSameToTheByteForAnyNumberOfWorkers)
{
    writeSample();
    const juce::String delay = R"({"uid": "d", "isInternal": true, "internalPluginId": "delay", "name": "Delay",
        "internalState": {"time": 250.0, "timeR": 187.5, "sustain": 0.4, "echoVolume": 0.3, "dryWet": 0.3,
                          "stateVersion": 1}})";
    const juce::String reverb = R"({"uid": "r", "isInternal": true, "internalPluginId": "reverb2", "name": "Reverb",
        "internalState": {"mode": 1, "mix": 0.35, "stateVersion": 1}})";
    constexpr int tracks = 14;
    constexpr juce::int64 busId = 70001;
    juce::StringArray trackTexts, contentTexts;
    // The bus takes index 0, so the audio tracks below sit at t + 1, both in their own index and
    // in the clips that name them.
    trackTexts.add (R"({"trackId": )" + juce::String (busId) + R"(, "index": 0, "type": 3, "name": "Verb bus",
        "volume": 0.7, "contentIds": [], "effects": [)" + reverb + "]}");
    for (int t = 0; t < tracks; ++t)
    {
        juce::StringArray ids;
        for (int c = 0; c < 3; ++c)
        {
            // Content ids fall from 5000 in steps of 37 across all tracks, down to 3483, so no two
            // clips share one and their order is the reverse of the tracks'.
            const int id = 5000 - 37 * (t * 3 + c);
            // Each track starts a quarter beat after the one before, and its three clips of 3.5
            // beats are 4 beats apart. Tracks therefore fall silent and start again at different
            // times, which gives the workers uneven work.
            contentTexts.add (R"({"id": )" + juce::String (id) + R"(, "trackIndex": )" + juce::String (t + 1)
                              + R"(, "type": 1, "name": "Sine", "startBeat": )" + juce::String (0.25 * t + 4.0 * c)
                              + R"(, "lengthBeats": 3.5, "lengthIsManual": true, "sampleFilePath": "project:sine.wav",)"
                                R"( "sampleRate": 44100.0})");
            ids.add (juce::String (id));
        }
        juce::String effects = "[" + delay;
        // One track of the fourteen gets a reverb after its delay, so it costs more to render than
        // its neighbours.
        if (t == 3)
            effects << ", " + reverb;
        effects << "]";
        // Track ids go down from 90000 in steps of 613 to 82031 and stay clear of the bus id.
        // Volume, pan and send level vary with t, so a track summed twice, left out or taken for
        // another would change the bytes. The send to the bus runs through 0.2, 0.25, 0.3, 0.35
        // and 0.4 and then starts over.
        trackTexts.add (R"({"trackId": )" + juce::String (90000 - 613 * t) + R"(, "index": )" + juce::String (t + 1)
                        + R"(, "type": 1, "name": "T", "volume": )" + juce::String (0.11 + 0.031 * t) + R"(, "pan": )"
                        + juce::String (-0.9 + 1.8 * t / (tracks - 1)) + R"(, "effectOutputBusTargets": [0, )"
                        + juce::String (busId) + R"(], "effectOutputBusSendLevels": [1.0, )"
                        + juce::String (0.2 + 0.05 * (t % 5)) + R"(], "contentIds": [)" + ids.joinIntoString (", ")
                        + R"(], "effects": )" + effects + "}");
    }
    project.replaceWithText (R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [)"
                             + trackTexts.joinIntoString (",\n") + R"(], "contents": [)"
                             + contentTexts.joinIntoString (",\n") + "]}");

    // The program sizes its workers by the CPUs it may use, which it inherits.
    cpu_set_t all;
    // Keeps the CPUs this thread may use, both to choose from and to put back after each render.
    // The set may have gaps, for example in a container.
    ASSERT_EQ (sched_getaffinity (0, sizeof (all), &all), 0);
    juce::MemoryBlock first;
    int renders = 0;
    for (const int cpus : {2, 3, 5, 9})
    {
        // The counts go up, so once one is too large the rest are as well and the loop can end.
        if (CPU_COUNT (&all) < cpus)
            break; // fewer CPUs than workers asked for would not say more than the counts before
        cpu_set_t some;
        // The set is a plain local structure with undefined content until it is cleared.
        CPU_ZERO (&some);
        // Takes the first CPUs that are allowed, up to the wanted number, and passes over those
        // missing from the mask. With CPUs 0, 2 and 4 allowed and two wanted, it takes 0 and 2.
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cpus; ++cpu)
            if (CPU_ISSET (cpu, &all))
                CPU_SET (cpu, &some), ++kept;
        // Narrows the calling thread, because a child process inherits the mask of the thread that
        // starts it.
        ASSERT_EQ (sched_setaffinity (0, sizeof (some), &some), 0);
        const auto out = folder.getChildFile ("on" + juce::String (cpus) + ".wav");
        const auto result = runProgram ({"render", project.getFullPathName(), "--output", out.getFullPathName(),
                                         "--bit-depth", "32", "--no-dither", "--quiet"});
        // Put back before the result is checked, since a failed ASSERT leaves the test at once and
        // would keep the later tests on the few CPUs.
        ASSERT_EQ (sched_setaffinity (0, sizeof (all), &all), 0);
        ASSERT_EQ (result.code, 0) << cpus << " CPUs: " << result.output << result.error;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (out.loadFileAsData (bytes));
        ++renders;
        // The render on two CPUs becomes the reference. It is checked for length and level,
        // because identical but silent files would prove nothing.
        if (first.getSize() == 0)
        {
            first = bytes;
            double rate = 0;
            int bits = 0;
            juce::String format;
            const auto audio = readAudio (out, rate, bits, format);
            ASSERT_EQ (audio.getNumChannels(), 2);
            // Twelve beats at 120 BPM are 6 s. The last clip of the last track starts at beat
            // 11.25 and ends at beat 14.75, so a complete render is longer.
            ASSERT_GT (audio.getNumSamples(), 12 * 22050);
            EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.05f);
        }
        else
            EXPECT_TRUE (bytes == first) << cpus << " CPUs wrote other bytes than 2";
    }
    // With a single render there was nothing to compare, so the test fails instead of passing
    // unnoticed. It therefore needs at least three CPUs.
    EXPECT_GE (renders, 2) << "the machine has too few CPUs to compare worker counts";
}

// A render right after the project opens: the notes of an SFZ instrument
// whose samples are still being read in sound in the file all the same.
TEST_F (HeadlessProgram, AnSfzInstrumentSoundsFromTheFirstNoteOfARender)
{
    const auto set = folder.getChildFile ("orchestra");
    set.createDirectory();
    juce::WavAudioFormat wav;
    const auto write = [&wav] (const juce::File& file, int frames, float amplitude)
    {
        // Both channels carry the same sine, so the checks on channel 0 at the end speak for the
        // sample as a whole.
        juce::AudioBuffer<float> b (2, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * (float)i / 44100.0f));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (b, 0, frames);
    };
    juce::String text;
    // Many other samples come first in the file, so the played one is read last.
    for (int i = 0; i < 400; ++i)
    {
        // 14000 frames at 44100 Hz last about 0.317 s, while 0.3 s would be 13230 frames. Each
        // file is thus a little longer than what a preload reads.
        write (set.getChildFile ("other" + juce::String (i) + ".wav"), 14000, 0.1f); // just over the 0.3 s a preload reads
        // The keys run from 0 to 59, so none of these regions answers the note 72 of the project.
        // Sound in the file can only come from played.wav.
        text << "<region> sample=other" << i << ".wav key=" << (i % 60) << "\n";
    }
    write (set.getChildFile ("played.wav"), 44100, 0.5f);
    text << "<region> sample=played.wav key=72\n";
    set.getChildFile ("layers.sfz").replaceWithText (text);
    // The letters SFZ are replaced by the full path of the layers file. The replacement heeds
    // case, so the key sfzFile in the same text is left as it is.
    project.replaceWithText (juce::String (R"({
      "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
      "tracks": [
        {"trackId": 5, "index": 0, "type": 0, "name": "Strings", "internalInstrumentId": "orchestra",
         "internalInstrumentState": {"channels": [{"sfzFile": "SFZ", "volume": 1, "pan": 0}], "masterLevelDb": 0},
         "contentIds": [7]}
      ],
      "contents": [
        {"id": 7, "trackIndex": 0, "type": 0, "name": "Notes", "startBeat": 0.0, "lengthBeats": 2.0,
         "notesData": [{"note": 72, "start": 0.0, "duration": 1.0, "velocity": 127}]}
      ]})").replace ("SFZ", set.getChildFile ("layers.sfz").getFullPathName()));
    const auto result = runProgram ({"render", project.getFullPathName(), "--quiet"});
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    double rate = 0;
    int bits = 0;
    juce::String format;
    const auto audio = readAudio (folder.getChildFile ("song.wav"), rate, bits, format);
    ASSERT_GE (audio.getNumSamples(), 22050);
    // The note lasts one beat, 22050 samples, and the two windows each cover half of it. The first
    // would fail if the render began before the sample was ready, and the second if the sound
    // broke off after the beginning.
    EXPECT_GT (audio.getRMSLevel (0, 0, 11025), 0.05f);
    EXPECT_GT (audio.getRMSLevel (0, 11025, 11025), 0.05f);
}

// The network library and its many dependencies load at the first request,
// not at every start: a render makes none.
TEST_F (HeadlessProgram, ARenderStartsWithoutTheNetworkLibrary)
{
    writeProject();
    // Starts the program directly and not through runProgram, because the child needs one more
    // environment variable.
    juce::StringArray all{VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--quiet"};
    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    // Makes the dynamic loader of glibc report on standard error which libraries it looks for and
    // where.
    environment.set ("LD_DEBUG", "libs");
    const auto result = VirodadTest::runChild (all, 120000, environment);
    // The loader's report is long, so a failure shows only its end.
    ASSERT_EQ (result.code, 0) << result.error.getLastCharacters (2000);
    EXPECT_TRUE (folder.getChildFile ("song.wav").existsAsFile());
    // The control for the two checks below: if the loader reported nothing, the absence of a
    // library name would say nothing.
    ASSERT_TRUE (result.error.contains ("libc.so.6")) << "the loader listed no libraries";
    EXPECT_FALSE (result.error.contains ("libcurl"));
    EXPECT_FALSE (result.error.contains ("libgnutls"));
}

TEST_F (HeadlessProgram, HelpPrintsTheUsageAndSucceeds)
{
    // The second form names a project that does not exist. It still succeeds, so --help is acted
    // on before any project is opened.
    for (const auto& arguments : {juce::StringArray{"help"}, juce::StringArray{"render", "x.kelv", "--help"}})
    {
        const auto result = runProgram (arguments);
        EXPECT_EQ (result.code, 0);
        EXPECT_TRUE (result.output.startsWith ("Virodad headless commands\n\n  virodad render")) << result.output;
        EXPECT_TRUE (result.output.contains ("  virodad inspect <project.kelv>"));
        // Help that was asked for is a result and goes to standard output, so the error stream
        // stays empty.
        EXPECT_EQ (result.error, "");
    }
}
} // namespace
