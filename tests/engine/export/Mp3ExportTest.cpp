/*
 * Exports a two-second sine as MP3 and WAV and checks what comes back: the length and level of the
 * decoded file, the error text, and which files remain when the encoder is missing, fails or is
 * given a rate the format cannot hold. The fixture supplies the engine, the clip and a scratch
 * folder; its tests fill in a request, run the export, then read the file or the error. The
 * encoder is looked for through PATH and the working folder, so the failure tests redirect both
 * while they export. The sine test needs a working lame on the machine, while the last test only
 * checks option numbers and command lines.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/Mp3Encoder.h"
#include "engine/export/SongExport.h"
#include "engine/support/EngineBuilder.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using Virodad::LameMp3Encoder;
using VirodadTest::SongExportArgs;
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;

// Sets an environment variable and the working folder for one test, and puts both back.
struct ScopedSearchPlaces
{
    // Both members are initialised before the constructor's body runs, so they hold the values
    // from before the change.
    juce::String savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    juce::File savedCwd = juce::File::getCurrentWorkingDirectory();

    ScopedSearchPlaces (const juce::String& path, const juce::File& cwd)
    {
        setenv ("PATH", path.toRawUTF8(), 1);
        cwd.setAsCurrentWorkingDirectory();
    }
    // PATH and the working folder belong to the whole process; without this, later tests would
    // search the wrong places. It also runs when a failed assertion leaves the scope early.
    ~ScopedSearchPlaces()
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        savedCwd.setAsCurrentWorkingDirectory();
    }
};

// Root mean square over [from, from + count), which must lie inside the buffer with count above
// zero. A full sine of amplitude 0.5 gives about 0.354.
double rms (const juce::AudioBuffer<float>& b, int channel, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += (double)b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / count);
}

class Mp3Export : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    // Declaration order matters here: the builder takes the engine, and `folder` below refers into
    // `scratch`, so each must come after what it uses.
    EngineBuilder build{engine, rate, 128};
    VirodadTest::ScratchFolder scratch;
    const juce::File& folder = scratch.folder;

    void SetUp() override
    {
        // 2 s (4 beats at 120 BPM) of a 1 kHz sine at half scale from the start.
        juce::AudioBuffer<float> clip (2, 96000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 96000; ++i)
                clip.setSample (ch, i,
                                0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
        build.sampleClip (0, std::move (clip), rate, 0.0, 4.0);
    }

    // WAV and MP3 requests differ only in the name and the flag, so the WAV of the same range can
    // serve as the reference for the MP3.
    SongExportArgs request (const juce::String& name, bool mp3)
    {
        SongExportArgs r;
        r.file = folder.getChildFile (name);
        r.endSeconds = 2.0;
        r.bitDepth = 32;
        r.mp3 = mp3;
        r.mp3BitRate = 192000;
        return r;
    }

    static juce::AudioBuffer<float> decode (const juce::File& file, double& fileRate)
    {
        auto contents = VirodadTest::readAudioFile (file);
        fileRate = contents.sampleRate;
        // The buffer is a member of a local, which a plain return would copy; the move avoids
        // that.
        return std::move (contents.audio);
    }
};

TEST_F (Mp3Export, ASineDecodesBackAtItsLengthAndLevel)
{
    juce::String error;
    auto wav = request ("mix.wav", false);
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, wav, error)) << error;
    auto r = request ("mix.mp3", true);
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
    EXPECT_EQ (scratch.fileCount(), 2); // no encoder leftovers

    double wavRate = 0, mp3Rate = 0;
    const auto exact = decode (wav.file, wavRate);
    const auto file = decode (r.file, mp3Rate);
    EXPECT_EQ (mp3Rate, rate);
    ASSERT_EQ (file.getNumChannels(), 2);
    // 4 s (range and tail); the encoder adds its delay and padding, under two frames.
    EXPECT_GE (file.getNumSamples(), 192000);
    EXPECT_LT (file.getNumSamples(), 192000 + 2 * 1152 + 1152);

    // Samples 24000 to 72000 lie well inside the sine, which ends at 96000, so the encoder's delay
    // brings no edge into the window. They hold 1000 whole periods of 48 samples, so a shift
    // leaves the level unchanged. The check also keeps the division below from comparing against
    // silence.
    ASSERT_GT (rms (exact, 0, 24000, 48000), 0.1);
    for (int ch = 0; ch < 2; ++ch)
    {
        const double db = 20.0 * std::log10 (rms (file, ch, 24000, 48000) / rms (exact, ch, 24000, 48000));
        EXPECT_NEAR (db, 0.0, 0.5) << "channel " << ch; // the encoder itself takes about a quarter dB
        // The tail after the sine (with room for the encoder's delay) is silent.
        EXPECT_LT (file.getMagnitude (ch, 100000, 90000), 0.01f);
    }
}

TEST_F (Mp3Export, WithoutTheEncoderTheExportFailsAndSaysWhereItLooked)
{
    juce::TemporaryFile emptyName;
    const auto empty = emptyName.getFile();
    empty.createDirectory();
    {
        // With both places pointing at an empty folder, a lame installed on the machine is not
        // found through either.
        const ScopedSearchPlaces places (empty.getFullPathName(), empty);
        auto r = request ("mix.mp3", true);
        juce::String error;
        EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
        EXPECT_TRUE (error.startsWith ("Could not find the lame MP3 encoder. Install lame (e.g. sudo apt install lame) "
                                       "or place it in Tools/Lame/.\n\nSearched these locations:\n  "))
            << error;
        EXPECT_TRUE (error.contains (empty.getChildFile ("Tools/Lame/lame").getFullPathName())) << error;
        EXPECT_TRUE (error.contains (empty.getChildFile ("lame").getFullPathName())) << error; // the PATH entry
    }
    EXPECT_EQ (scratch.fileCount(), 0);
    // A failed export must give its claim back, or the next export on this engine would be
    // refused.
    EXPECT_FALSE (engine.exportInProgress.load());
    empty.deleteRecursively();
}

// An encoder that writes half a file and fails: the failure is reported and
// the earlier file at the target stays as it was.
TEST_F (Mp3Export, AFailingEncoderLeavesNoFileAndReportsFailure)
{
    juce::TemporaryFile placeName;
    const auto place = placeName.getFile();
    const auto program = place.getChildFile ("Tools/Lame/lame");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    // The loop leaves `last` holding the final argument, which is the output path. The script then
    // writes a partial file there, complains on stderr and exits with 3; the expected message
    // joins that code and text. It uses only shell builtins because PATH holds nothing else. The
    // explicit "\n" matters, since a carriage return after /bin/sh would keep the script from
    // starting.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nfor last; do :; done\necho partial > \"$last\"\n"
                                          "echo 'cannot encode' >&2\nexit 3\n",
                                          false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    {
        const ScopedSearchPlaces places (place.getFullPathName(), place);
        auto r = request ("mix.mp3", true);
        r.file.replaceWithText ("earlier");
        juce::String error;
        EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
        EXPECT_EQ (error, "The MP3 encoder failed (exit code 3): cannot encode.");
        EXPECT_EQ (r.file.loadFileAsString(), "earlier");
    }
    // Only the earlier file is left, so the partial output is gone from the folder too.
    EXPECT_EQ (scratch.fileCount(), 1);
    place.deleteRecursively();
}

TEST_F (Mp3Export, RatesAnMp3CannotHoldAreRefusedBeforeRendering)
{
    auto r = request ("mix.mp3", true);
    r.sampleRate = 96000.0;
    juce::String error;
    EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
    EXPECT_EQ (error, "The MP3 format cannot hold a sample rate of 96000 Hz.");
    EXPECT_EQ (scratch.fileCount(), 0);
}

// 192 is the eleventh constant rate, hence 10 + 10 = 20. 100000 falls between two rates and gives
// option 0, while 500000 and 0 end at the highest and lowest constant rates, 23 and 10.
TEST (LameMp3Encoder, BitRatesPickTheirConstantRateOptionOrTheFirst)
{
    // Ten VBR levels come first, then 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320.
    const std::pair<int, int> cases[] = {{192000, 20}, {320000, 23}, {256000, 22}, {32000, 10},
                                         {100000, 0},  {500000, 23}, {0, 10}};
    for (const auto& [bitRate, option] : cases)
        EXPECT_EQ (LameMp3Encoder::qualityOptionForBitRate (bitRate), option) << bitRate;

    const LameMp3Encoder encoder (juce::File ("/opt/lame"));
    // Only the argument list is built, so none of these paths need to exist. The rate is written
    // in kHz with three decimals, and the output path comes last.
    const auto cbr = encoder.arguments (juce::File ("/a/in.wav"), juce::File ("/a/out.mp3"), 20, 44100.0);
    EXPECT_EQ (cbr.joinIntoString ("|"), "/opt/lame|--quiet|--cbr|-b|192|--resample|44.100|/a/in.wav|/a/out.mp3");
    const auto vbr = encoder.arguments (juce::File ("/a/in.wav"), juce::File ("/a/out.mp3"), 0, 48000.0);
    EXPECT_EQ (vbr.joinIntoString ("|"), "/opt/lame|--quiet|--vbr-new|-V|0|--resample|48.000|/a/in.wav|/a/out.mp3");
}
} // namespace
