/*
 * Exports a master whose channels carry known sines and checks how each ExportFold choice maps
 * them to the channels of the file. ChannelSines replaces the engine's renderBlock, so no clip or
 * track is involved and an expected sample can be computed from its channel and position alone.
 * Each test picks a master layout by number, exports through exportAndRead, and compares samples,
 * or levels where the format is lossy. Channel amplitudes differ, so a swapped, missing or wrongly
 * scaled channel changes the result.
 */
#include "effects/hrtf/BinauralChannelRenderer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/SongExport.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Virodad::ExportFold;
using VirodadTest::SongExportArgs;

constexpr double rate = 48000.0;
// The square root of one half, a gain of about -3 dB.
constexpr float h = 0.70710677f;

// Master channel c carries a 1 kHz sine of amplitude 0.05 x (c + 1), in
// phase on every channel, so each fold coefficient shows in the level.
class ChannelSines : public HostAudioProcessor
{
public:
    // Static and free of state, so tests can call it for the expected value; the same expression
    // on both sides allows exact comparison.
    static float at (int channel, int64_t position)
    {
        return 0.05f * (float)(channel + 1) *
               (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double)position / rate);
    }

    void renderBlock (juce::AudioBuffer<float>& buffer) override
    {
        // The sine follows the absolute offline position, not a running phase, so the output does
        // not depend on the block size or on earlier renders.
        const auto start = offlinePositionSamples.load();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, at (ch, start + i));
    }
};

class SurroundExport : public ::testing::Test
{
protected:
    ChannelSines engine;
    VirodadTest::ScratchFolder scratch;
    // Bound to a member of scratch, which must be declared first.
    const juce::File& folder = scratch.folder;

    void SetUp() override
    {
        engine.prepareToPlay (rate, 128);
        engine.publishEngineGraph();
    }

    // Half a second and the 2 s tail give 120000 samples. The bit rate matters once a test also
    // sets mp3.
    SongExportArgs request (const juce::String& name, ExportFold fold)
    {
        SongExportArgs r;
        r.file = folder.getChildFile (name);
        r.endSeconds = 0.5;
        r.bitDepth = 32;
        r.fold = fold;
        r.mp3BitRate = 320000;
        return r;
    }

    VirodadTest::AudioFileContents exportAndRead (const SongExportArgs& r)
    {
        juce::String error;
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure
        // the read still runs, so callers assert the channel count before they touch samples.
        EXPECT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
        return VirodadTest::readAudioFile (r.file);
    }
};

TEST_F (SurroundExport, DiscreteWavKeepsEveryChannelWithItsSpeaker)
{
    engine.applyMasterLayout (1); // 5.1
    const auto f = exportAndRead (request ("discrete.wav", ExportFold::Discrete));
    ASSERT_EQ (f.audio.getNumChannels(), 6);
    ASSERT_EQ (f.audio.getNumSamples(), 120000); // 0.5 s and the 2 s tail
    EXPECT_EQ (f.layout, juce::AudioChannelSet::create5point1());
    // One period is 48 samples, and none of the three positions falls on a zero crossing, where
    // any gain would match. The last one, 119999, is the final sample of the tail.
    for (int ch = 0; ch < 6; ++ch)
        for (const int i : {12, 1000, 119999})
            EXPECT_EQ (f.audio.getSample (ch, i), ChannelSines::at (ch, i)) << ch << " " << i;
}

TEST_F (SurroundExport, StereoFoldTakesCentreAndSurroundsAtMinusThreeDecibelsAndDropsTheLfe)
{
    engine.applyMasterLayout (1); // L R C LFE Ls Rs
    const auto f = exportAndRead (request ("fold.wav", ExportFold::StereoFold));
    ASSERT_EQ (f.audio.getNumChannels(), 2);
    ASSERT_EQ (f.audio.getNumSamples(), 120000);
    // Sample 12 is a quarter of the 48-sample period, the peak of the sine, so unit is about 1.
    const float unit = ChannelSines::at (0, 12) / 0.05f; // the sine itself at sample 12
    // Left takes L 0.05, C 0.15 and Ls 0.25, about 0.333 in all. The LFE at 0.20 is in neither
    // sum; at the same gain it would add 0.14, far outside the tolerance.
    EXPECT_NEAR (f.audio.getSample (0, 12), unit * (0.05f + h * 0.15f + h * 0.25f), 1e-6f);
    EXPECT_NEAR (f.audio.getSample (1, 12), unit * (0.10f + h * 0.15f + h * 0.30f), 1e-6f);

    // A stereo master ignores the fold.
    engine.applyMasterLayout (0);
    const auto stereo = exportAndRead (request ("stereo.wav", ExportFold::StereoFold));
    ASSERT_EQ (stereo.audio.getNumChannels(), 2);
    // Exact equality: the two channels pass through with no gain applied.
    EXPECT_EQ (stereo.audio.getSample (0, 12), ChannelSines::at (0, 12));
    EXPECT_EQ (stereo.audio.getSample (1, 12), ChannelSines::at (1, 12));
}

TEST_F (SurroundExport, BinauralWithoutResponsesIsThePlainFold)
{
    BinauralChannelRenderer probe;
    // With responses installed the binaural file would differ from the fold, so the comparison
    // only makes sense when prepare fails.
    if (probe.prepare (rate, 512, 6))
        GTEST_SKIP() << "a response data set is installed on this machine";
    engine.applyMasterLayout (1);
    const auto fold = exportAndRead (request ("fold.wav", ExportFold::StereoFold));
    const auto binaural = exportAndRead (request ("binaural.wav", ExportFold::Binaural));
    ASSERT_EQ (binaural.audio.getNumChannels(), 2);
    ASSERT_EQ (binaural.audio.getNumSamples(), fold.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (const int i : {12, 5000, 100000})
            EXPECT_EQ (binaural.audio.getSample (ch, i), fold.audio.getSample (ch, i));
}

TEST_F (SurroundExport, Mp3OfASurroundMasterIsFoldedEvenWhenDiscreteIsAsked)
{
    engine.applyMasterLayout (2); // 7.1: L R C LFE Lrs Rrs Lss Rss
    auto r = request ("fold.mp3", ExportFold::Discrete);
    r.mp3 = true;
    const auto f = exportAndRead (r);
    ASSERT_EQ (f.audio.getNumChannels(), 2);
    // At least, not exactly: MP3 works in whole frames and may pad the audio.
    ASSERT_GE (f.audio.getNumSamples(), 120000);
    // Measures one second, 1000 whole periods, away from the start. A level over whole periods
    // does not depend on phase, so a delay from the codec does no harm.
    const auto rms = [&] (int ch)
    {
        double sum = 0.0;
        for (int i = 24000; i < 72000; ++i)
            sum += (double)f.audio.getSample (ch, i) * f.audio.getSample (ch, i);
        return std::sqrt (sum / 48000.0);
    };
    // Peak amplitudes of the fold, as RMS of a sine.
    const double left = (0.05 + h * 0.15 + h * 0.25 + h * 0.35) / std::sqrt (2.0);
    // Right adds R 0.10, C 0.15, Rrs 0.30 and Rss 0.40, a peak of about 0.701. Mixing in the LFE
    // at h would raise it by about 1.6 dB, well past the 0.5 dB allowed.
    const double right = (0.10 + h * 0.15 + h * 0.30 + h * 0.40) / std::sqrt (2.0);
    EXPECT_NEAR (20.0 * std::log10 (rms (0) / left), 0.0, 0.5);
    EXPECT_NEAR (20.0 * std::log10 (rms (1) / right), 0.0, 0.5);
}

TEST_F (SurroundExport, ChannelCountsAFormatCannotHoldAreRefused)
{
    // FLAC holds at most eight channels, so a discrete export of twelve has to be refused.
    engine.applyMasterLayout (4); // 7.1.4: twelve channels
    auto r = request ("wide.flac", ExportFold::Discrete);
    r.flac = true;
    juce::String error;
    EXPECT_FALSE (VirodadTest::exportSongToWavFile (engine, r, error));
    EXPECT_EQ (error, "The FLAC format cannot hold 12 channels.");

    // Folded, the same master fits.
    r.fold = ExportFold::StereoFold;
    // Only the fold changed since the refusal, so the channel count of the file decides, not that
    // of the master.
    EXPECT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
}
} // namespace
