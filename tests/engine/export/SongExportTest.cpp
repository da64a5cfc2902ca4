/*
 * Exports a one-clip song through exportSongToWavFile and checks the file sample by sample, or the
 * error text and the folder's contents when an export is refused or cancelled. The fixture starts
 * its clip at 1 s, sample 48000 at 48 kHz, with an impulse on the left, so a shift of a single
 * sample shows. The float WAV is the yardstick: it is held against an ExportSession rendering the
 * same range, and the 16-bit and FLAC files are held against a float WAV within a dither bound.
 * The engine's exportInProgress flag ties the failure tests together: it is expected clear after a
 * failure, and while set it refuses an export.
 */
#include "engine/export/SongExport.h"
#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/support/EngineBuilder.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::SongExportArgs;
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;

class SongExport : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    // Declared after engine because it is built on it; members are destroyed in reverse order, so
    // the builder goes before the engine it refers to.
    EngineBuilder build{engine, rate, 128};
    VirodadTest::ScratchFolder scratch;
    // A reference into scratch, so scratch has to stay declared above it.
    const juce::File& folder = scratch.folder;

    // Beat 2 (1 s at 120 BPM): an impulse left, a quiet ramp right.
    void SetUp() override { build.sampleClip (0, VirodadTest::impulseAndRampClip(), rate, 2.0, 1.0); }

    // Asks for 0 to 2 s, which with the 2 s tail makes 192000 samples at 48 kHz. Dither is
    // requested at 32 bits too, yet the float test expects the exact render, so a float file has
    // to come out undithered.
    SongExportArgs request (const juce::String& name, int bits, bool flac = false)
    {
        SongExportArgs r;
        r.file = folder.getChildFile (name);
        r.startSeconds = 0.0;
        r.endSeconds = 2.0;
        r.bitDepth = bits;
        r.flac = flac;
        r.dither = true;
        return r;
    }

    // Both buffers must be stereo, and exact at least as long as file: the loop runs over the
    // length of file without comparing the two. Callers assert the length of file first.
    static void expectWithinDither (const juce::AudioBuffer<float>& file, const juce::AudioBuffer<float>& exact,
                                    int bits);

    static juce::AudioBuffer<float> readBack (const juce::File& file, double& fileRate, int& bits)
    {
        auto contents = VirodadTest::readAudioFile (file);
        fileRate = contents.sampleRate;
        bits = contents.bits;
        // A member of a local is not moved implicitly on return; without std::move the whole
        // buffer would be copied.
        return std::move (contents.audio);
    }
};

TEST_F (SongExport, FloatWavIsTheRenderToTheSampleWithTheTail)
{
    auto r = request ("mix.wav", 32);
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;

    double fileRate = 0;
    int bits = 0;
    const auto file = readBack (r.file, fileRate, bits);
    EXPECT_EQ (fileRate, rate);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (file.getNumSamples(), 192000); // 2 s and the 2 s tail
    ASSERT_EQ (file.getNumChannels(), 2);
    // Both neighbours of the impulse must be exactly zero, so neither a shift by one sample nor
    // any smearing passes.
    EXPECT_EQ (file.getSample (0, 47999), 0.0f);
    EXPECT_GT (file.getSample (0, 48000), 0.1f);
    EXPECT_EQ (file.getSample (0, 48001), 0.0f);
    // Samples 100000 to 191999, the end of the file: the clip is long over, so the left channel of
    // the tail is silent to the bit.
    EXPECT_EQ (file.getMagnitude (0, 100000, 92000), 0.0f);
    {
        // The engine's own offline render of the same range.
        Virodad::ExportSession::Options options;
        options.sampleRate = rate;
        options.blockSize = 512;
        // 192000 / 512 is exactly 375 blocks, so the last block ends with the file and at + i
        // never reads past it.
        Virodad::ExportSession session (engine, options);
        juce::AudioBuffer<float> one (2, 512);
        juce::MidiBuffer midi;
        // Counted here and checked once after the loop: an expectation for each sample could print
        // 384000 failures.
        int mismatches = 0;
        for (int at = 0; at < 192000; at += 512)
        {
            // The last argument is the position after this block: 512 for the first call, 192000
            // for the last.
            session.renderBlock (one, midi, at + 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    mismatches += one.getSample (ch, i) != file.getSample (ch, at + i) ? 1 : 0;
        }
        EXPECT_EQ (mismatches, 0);
    }

    // The same song rendered to 16 bits with dither: every sample within the
    // rounding of one LSB and the triangular dither of one LSB either side.
    auto r16 = request ("mix16.wav", 16);
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r16, error)) << error;
    const auto file16 = readBack (r16.file, fileRate, bits);
    EXPECT_EQ (bits, 16);
    ASSERT_EQ (file16.getNumSamples(), 192000);
    expectWithinDither (file16, file, 16);
}

TEST_F (SongExport, FlacAskedForThirtyTwoBitsWritesTwentyFourAndMatchesWithinDither)
{
    auto r = request ("mix.wav", 32);
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
    double fileRate = 0;
    int bits = 0;
    // Written as 32-bit float WAV, so it stands for the render itself when the FLAC samples are
    // compared.
    const auto reference = readBack (r.file, fileRate, bits);

    auto rf = request ("mix.flac", 32, true);
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, rf, error)) << error;
    const auto file = readBack (rf.file, fileRate, bits);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (file.getNumSamples(), 192000);
    // One LSB at 24 bits is 1 / 8388608, so this bound is 256 times tighter than the one for 16
    // bits.
    expectWithinDither (file, reference, 24);
}

void SongExport::expectWithinDither (const juce::AudioBuffer<float>& file, const juce::AudioBuffer<float>& exact,
                                     int bits)
{
    // The step of a signed format with full scale at 1.0: for 16 bits 1 / 32768, about 0.00003.
    const float lsb = 1.0f / (float)(1 << (bits - 1));
    float worst = 0.0f, noise = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < file.getNumSamples(); ++i)
        {
            const float d = std::abs (file.getSample (ch, i) - exact.getSample (ch, i));
            worst = std::max (worst, d);
            noise += d;
        }
    // Rounding takes up to 0.5 LSB and the dither up to 1, together 1.5; the limit of 2.5 leaves
    // one LSB of room.
    EXPECT_LE (worst, 2.5f * lsb); // rounding and one LSB of dither either side
    EXPECT_GT (noise, 0.0f);       // the dither is there, even over silence
}

TEST_F (SongExport, CancellingLeavesNoFileAndKeepsAnEarlierOne)
{
    auto r = request ("mix.wav", 24);
    // A file already stands under the target name, so the test can tell whether a cancelled export
    // replaces or truncates it.
    r.file.replaceWithText ("earlier");
    int calls = 0;
    // The first two calls return true and the third returns false, which cancels the export.
    r.progress = [&] (double) { return ++calls < 3; }; // a few blocks in, whatever the block size
    juce::String error;
    EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
    EXPECT_EQ (error, "Export cancelled.");
    EXPECT_EQ (r.file.loadFileAsString(), "earlier");
    // The one file is the earlier one, so no partial file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    // Left set, this flag would make the next export fail as already in progress.
    EXPECT_FALSE (engine.exportInProgress.load());
    EXPECT_FALSE (engine.liveCallbackSuspended.load());
}

TEST_F (SongExport, BadRequestsFailWithAClearMessageAndWriteNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (SongExportArgs&)> change;
        juce::String message;
    };
    // The two day-limit cases also probe overflow: 3.0e14 s at 48 kHz is 1.44e19 samples, more
    // than a signed 64-bit count holds. A start of 1.0e300 lies after the end of 2 s, yet the
    // limit is what must be reported, not an empty range.
    const Case cases[] = {
        {"empty range", [] (SongExportArgs& r) { r.endSeconds = 0.0; },
         "No content to export. Add some notes or samples first."},
        {"range past a day", [] (SongExportArgs& r) { r.endSeconds = 3.0e14; },
         "The range to export goes past the 24-hour limit of a render."},
        {"start past a day", [] (SongExportArgs& r) { r.startSeconds = 1.0e300; },
         "The range to export goes past the 24-hour limit of a render."},
        {"a folder", [this] (SongExportArgs& r) { r.file = folder.getChildFile ("x.wav"), r.file.createDirectory(); },
         "The output is a folder: " + folder.getChildFile ("x.wav").getFullPathName()},
        {"no such folder", [this] (SongExportArgs& r) { r.file = folder.getChildFile ("none/x.wav"); },
         "Could not create output file."},
        {"flac rate",
         [] (SongExportArgs& r)
         {
             r.flac = true;
             r.sampleRate = 700000.0;
         },
         "The FLAC format cannot hold a sample rate of 700000 Hz."},
        {"fractional rate", [] (SongExportArgs& r) { r.sampleRate = 44100.5; },
         "The WAV format cannot hold a sample rate of 44100.5 Hz."},
    };
    for (const auto& c : cases)
    {
        auto r = request ("bad.wav", 24);
        c.change (r);
        juce::String error;
        EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error)) << c.what;
        EXPECT_EQ (error, c.message) << c.what;
        // findFiles leaves out directories, so the folder x.wav that one case creates stays behind
        // without being counted.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << c.what;
    }

    // exchange returns the old value, so this also checks that the refusals above left the flag
    // clear, then holds it as a running export would.
    ASSERT_TRUE (engine.exportInProgress.exchange (true) == false);
    juce::String error;
    EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, request ("busy.wav", 24), error));
    EXPECT_EQ (error, "Another audio export is already in progress.");
    engine.exportInProgress.store (false);
}

// A plug-in that delays its track by 256 samples: the export renders 256
// samples more and drops the first 256, so nothing moves in the file.
TEST_F (SongExport, PluginLatencyIsCompensatedWithoutATimeShift)
{
    build.effect (0, std::make_unique<VirodadTest::DelayEffect> (256));
    engine.publishEngineGraph();
    // Makes sure the delay has reached the published plan before the export relies on it.
    ASSERT_EQ (engine.getLatencyPlan().maxPathLatency, 256);

    auto r = request ("late.wav", 32);
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
    double fileRate = 0;
    int bits = 0;
    const auto file = readBack (r.file, fileRate, bits);
    ASSERT_EQ (file.getNumSamples(), 192000);
    // Uncompensated, the impulse would sit at 48256 and sample 48000 would be silent.
    EXPECT_EQ (file.getSample (0, 47999), 0.0f);
    EXPECT_GT (file.getSample (0, 48000), 0.1f);
    EXPECT_EQ (file.getSample (0, 48001), 0.0f);
}

TEST_F (SongExport, ExportLengthCountsTheTailAndEmptyRanges)
{
    // An end before the start is an empty range and gets no tail, even when one is asked for.
    EXPECT_EQ (engine.getExportLengthSeconds (5.0, 3.0, true), 0.0);
    // A negative start counts as 0: 10 s and the 2 s tail give 12.
    EXPECT_EQ (engine.getExportLengthSeconds (-1.0, 10.0, true), 12.0);
    EXPECT_EQ (engine.getExportLengthSeconds (1.0, 10.0, false), 9.0);
}
} // namespace

namespace
{
// A clip placed absurdly far out would make the song's own end a render of days.
TEST_F (SongExport, ASongPastADayIsRefusedBeforeAnythingIsWritten)
{
    // At 120 BPM 1.0e7 beats are 5.0e6 s, about 58 days. 1.0e308 is still a finite double, but its
    // length in samples overflows to infinity, which must be refused just the same.
    for (const double startBeat : {1.0e7, 1.0e308})
    {
        // A fresh engine each time, so the far clip is the only one in its song.
        HostAudioProcessor far;
        EngineBuilder farBuild{far, rate, 128};
        farBuild.sampleClip (0, VirodadTest::impulseAndRampClip(), rate, startBeat, 1.0);
        auto r = request ("far.wav", 24);
        // A negative end asks for the song's own end, which is why the message speaks of the song
        // and not of the range.
        r.endSeconds = -1.0;
        juce::String error;
        EXPECT_FALSE (VirodadTest::exportSongToWavFile (far, r, error)) << startBeat;
        EXPECT_EQ (error, "The song is longer than the 24-hour limit of a render.") << startBeat;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    }
}
} // namespace

namespace
{
// A day at 384 kHz in 32-bit float is about 265 GB: more than this disk holds.
TEST_F (SongExport, ARenderTheDiskCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    auto r = request ("huge.wav", 32);
    r.sampleRate = 384000.0;
    // Just under the 86400 s of a day, so the disk check refuses this request and not the length
    // limit.
    r.endSeconds = 86000.0;
    // Range and tail in samples, times two channels, times 4 bytes per float: 86002 x 384000 x 8
    // is about 264 GB.
    const auto needed = (r.endSeconds + 2.0) * r.sampleRate * 2 * 4;
    // With enough room the export would really start and write all of it, so the test is skipped.
    if ((double)folder.getBytesFreeOnVolume() > needed)
        GTEST_SKIP() << "this disk could hold the file";
    juce::String error;
    EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
    // Only the start is compared, because the amounts that follow depend on the request and the
    // disk.
    EXPECT_TRUE (error.startsWith ("Not enough free disk space for the render: it needs about ")) << error;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}
} // namespace
