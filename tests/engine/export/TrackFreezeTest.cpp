/*
 * Freezes one track to a float WAV with renderTrackFreezeToWavFile and checks that the file can
 * stand in for the live track. The fixture gives track 0 a clip behind a 256-sample delay and
 * track 1 a constant, so a missed compensation or a leak from the other track shows at once. The
 * main test exports the mix, freezes track 0, switches the track to its frozen audio, exports
 * again and expects identical samples. The other test walks through the failures, checking
 * message, flags and files.
 */
#include "engine/export/TrackFreeze.h"
#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/SongExport.h"
#include "engine/support/EngineBuilder.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;

class TrackFreeze : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, 128};
    VirodadTest::ScratchFolder scratch;
    const juce::File& folder = scratch.folder;

    void SetUp() override
    {
        // Track 0: an impulse at beat 2 (1 s) and a ramp, through a 256-sample delay.
        build.sampleClip (0, VirodadTest::impulseAndRampClip(), rate, 2.0, 1.0);
        build.effect (0, std::make_unique<VirodadTest::DelayEffect> (256));
        // Track 1: a constant that must not reach the freeze of track 0.
        juce::AudioBuffer<float> other (2, 96000);
        // 96000 samples are 2 s, the same as the 4 beats given to the clip at 120 BPM, so the
        // constant covers the impulse and the ramp.
        other.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (other.getWritePointer (ch), 0.25f, 96000);
        build.sampleClip (1, std::move (other), rate, 0.0, 4.0);
        engine.publishEngineGraph();
    }
    // Checks float format and rate on every file read here, mixes as well as freezes; the bit
    // depth is handed back for the caller to judge.
    static juce::AudioBuffer<float> read (const juce::File& file, int& bits)
    {
        auto contents = VirodadTest::readAudioFile (file);
        bits = contents.bits;
        EXPECT_TRUE (contents.floatingPoint);
        EXPECT_EQ (contents.sampleRate, rate);
        return std::move (contents.audio);
    }

    // Sets no range, so both mixes of the main test use the same defaults and can be compared
    // sample for sample.
    juce::AudioBuffer<float> exportMix (const juce::String& name)
    {
        VirodadTest::SongExportArgs r;
        r.file = folder.getChildFile (name);
        r.bitDepth = 32;
        juce::String error;
        EXPECT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
        int bits = 0;
        return read (r.file, bits);
    }
};

TEST_F (TrackFreeze, TheFileIsTheTrackAfterItsChainWithoutItsDelayAndPlaysBackLikeTheLiveTrack)
{
    engine.getTrack (1)->muted = true; // the comparison is of track 0 alone
    // Taken before the freeze, while the clip and its delay still play; this is the reference for
    // the frozen playback.
    const auto live = exportMix ("live.wav");

    const auto file = folder.getChildFile ("track0.wav");
    juce::String error;
    double length = -1.0;
    int calls = 0;
    // The callback counts its calls and always returns true, so it never cancels.
    ASSERT_TRUE (engine.renderTrackFreezeToWavFile (
        0, file, [&] (double) { return ++calls > 0; }, error, length))
        << error;
    EXPECT_EQ (length, 4.0); // one bar at 120 BPM and the 2 s tail
    EXPECT_FALSE (engine.exportInProgress.load());
    EXPECT_FALSE (engine.liveCallbackSuspended.load());
    // 192256 samples in blocks of 512, then 1.0.
    EXPECT_EQ (calls, 376 + 1);

    int bits = 0;
    const auto frozen = read (file, bits);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (frozen.getNumChannels(), 2);
    ASSERT_EQ (frozen.getNumSamples(), 192000);
    // The delay's 256 samples are rendered on top and dropped from the front, so the impulse stays
    // at 48000 instead of moving to 48256.
    EXPECT_EQ (frozen.getSample (0, 47999), 0.0f);
    EXPECT_EQ (frozen.getSample (0, 48000), 0.5f);
    EXPECT_EQ (frozen.getSample (0, 48001), 0.0f);
    // Sample 50 of the clip, on the ramp. With the delay left in, the clip would not have begun
    // yet and this would read 0.
    EXPECT_FLOAT_EQ (frozen.getSample (1, 48050), 0.05f);
    // Track 1 holds 0.25 up to sample 95999, so any leak would show in this stretch. Muting it for
    // the mix does not replace this check of the file.
    EXPECT_EQ (frozen.getMagnitude (0, 52800, 192000 - 52800), 0.0f); // nothing of track 1

    // Frozen, the track plays its file instead of the clip and the delay.
    {
        auto& track = *engine.getTrack (0);
        // The audio is in place before the frozen flag is set, and the graph is published last,
        // once the track is complete.
        track.publishFrozenAudio (std::make_shared<juce::AudioBuffer<float>> (frozen), 0.0);
        track.frozen = true;
        track.freezeFilePath = file.getFullPathName();
        engine.publishEngineGraph();
    }
    // The delay is already taken out of the file, so the plan must no longer count it;
    // compensating again would play the track 256 samples early.
    EXPECT_EQ (engine.getLatencyPlan().maxPathLatency, 0);
    const auto played = exportMix ("played.wav");
    ASSERT_EQ (played.getNumSamples(), live.getNumSamples());
    int mismatches = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < live.getNumSamples(); ++i)
            mismatches += played.getSample (ch, i) != live.getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (mismatches, 0);
    // Two silent mixes would match as well, so this makes sure the impulse is really there.
    EXPECT_GT (live.getMagnitude (0, 48000, 1), 0.1f);
}

TEST_F (TrackFreeze, FailuresSayWhyAndLeaveNoFile)
{
    const auto file = folder.getChildFile ("freeze.wav");
    juce::String error;
    double length = -1.0;

    // One index below the range and one above it. length starts at -1, so the 0.0 shows that a
    // failing call writes it.
    for (const int index : {-1, 128})
    {
        EXPECT_FALSE (engine.renderTrackFreezeToWavFile (index, file, {}, error, length));
        EXPECT_EQ (error, "No such track.") << index;
        EXPECT_EQ (length, 0.0);
    }
    // Refusing a bad index must not leave the engine marked as exporting.
    EXPECT_FALSE (engine.exportInProgress.load());

    engine.exportInProgress.store (true); // a song export runs
    EXPECT_FALSE (engine.renderTrackFreezeToWavFile (0, file, {}, error, length));
    EXPECT_EQ (error, "Another audio export is already in progress.");
    engine.exportInProgress.store (false);

    file.replaceWithText ("earlier");
    int calls = 0;
    // A full freeze of this song makes 377 calls, so stopping at the 20th cancels in the middle of
    // the render.
    EXPECT_FALSE (engine.renderTrackFreezeToWavFile (
        0, file, [&] (double) { return ++calls < 20; }, error, length));
    EXPECT_EQ (error, "Freeze cancelled.");
    EXPECT_EQ (file.loadFileAsString(), "earlier");
    EXPECT_FALSE (engine.exportInProgress.load());
    EXPECT_FALSE (engine.liveCallbackSuspended.load());

    EXPECT_FALSE (
        engine.renderTrackFreezeToWavFile (0, folder.getChildFile ("none/freeze.wav"), {}, error, length));
    EXPECT_EQ (error, "Could not create the freeze file.");

    // 30000 beats at 120 BPM is 15000 s: over 536,870,912 samples at 48 kHz.
    engine.songEndBeat = 30000.0;
    // 15000 s at 48 kHz are 720,000,000 samples. Moving the song's end is enough to get there,
    // without a clip of that length.
    EXPECT_FALSE (engine.renderTrackFreezeToWavFile (0, file, {}, error, length));
    EXPECT_EQ (error, "The project is too long to freeze.");
    // Just the earlier file is left after all the failures.
    EXPECT_EQ (scratch.fileCount(), 1);
}
} // namespace
