#include "engine/export/ExportSession.h"
#include "engine/HostAudioProcessor.h"
#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::ExportSession;
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;
constexpr int block = 128;

// An impulse clip at beat 2 (sample 48000 at 120 BPM), panned hard left.
void impulseAtBeatTwo (HostAudioProcessor& engine, EngineBuilder& build)
{
    juce::AudioBuffer<float> impulse (1, 1000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    build.sampleClip (0, std::move (impulse), rate, 2.0, 1.0);
    const juce::ScopedLock sl (engine.getEngineLock());
    engine.getTrack (0)->pan = -1.0f;
}

juce::AudioBuffer<float> renderSession (HostAudioProcessor& engine, int64_t start, int blocks)
{
    ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    options.startSample = start;
    ExportSession session (engine, options);
    juce::AudioBuffer<float> out (2, blocks * block), one (2, block);
    juce::MidiBuffer midi;
    int64_t position = start;
    for (int b = 0; b < blocks; ++b)
    {
        position += block;
        session.renderBlock (one, midi, position);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, b * block, one, ch, 0, block);
    }
    return out;
}

int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

TEST (ExportSession, RendersTheSongOnItsOwnTransportToTheSampleAndRepeatsExactly)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    impulseAtBeatTwo (engine, build);

    const auto first = renderSession (engine, 0, 400);
    EXPECT_EQ (firstNonZero (first, 0), 48000);
    EXPECT_NEAR (first.getSample (0, 48000), 1.0f, 1e-6f);
    EXPECT_EQ (firstNonZero (first, 1), -1);

    // A later start moves the impulse earlier by exactly the offset.
    const auto later = renderSession (engine, 1000, 400);
    EXPECT_EQ (firstNonZero (later, 0), 47000);

    const auto again = renderSession (engine, 0, 400);
    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_EQ (again.getSample (0, i), first.getSample (0, i)) << i;
}

TEST (ExportSession, LiveCallbackIsSilentDuringTheSessionAndSoloIsRestored)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    engine.getTrack (5)->soloed = true;

    ExportSession::Options options;
    options.sampleRate = 44100.0;
    options.blockSize = 256;
    options.soloTrackIndex = 3;
    bool sawIsolation = false;
    options.onPrepared = [&] (HostAudioProcessor& e)
    { sawIsolation = e.getTrack (3)->soloed && !e.getTrack (5)->soloed && !e.getTrack (0)->soloed; };
    {
        ExportSession session (engine, options);
        EXPECT_TRUE (sawIsolation);
        EXPECT_EQ (engine.getEngineSampleRate(), 44100.0);
        EXPECT_EQ (engine.getEngineBlockSize(), 256);

        juce::AudioBuffer<float> live (2, block);
        juce::FloatVectorOperations::fill (live.getWritePointer (0), 0.7f, block);
        juce::MidiBuffer midi;
        engine.processBlock (live, midi);
        EXPECT_EQ (live.getMagnitude (0, block), 0.0f);
    }
    EXPECT_EQ (engine.getEngineSampleRate(), rate);
    EXPECT_EQ (engine.getEngineBlockSize(), block);
    EXPECT_FALSE (engine.getTrack (3)->soloed);
    EXPECT_TRUE (engine.getTrack (5)->soloed);
    EXPECT_FALSE (engine.liveCallbackSuspended.load());
    EXPECT_FALSE (engine.offlineRendering.load());
}

TEST (ExportSession, OneExportAtATimeAndADeviceChangeIsAppliedOnceAfterwards)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    ASSERT_TRUE (Virodad::claimExport (engine));
    {
        Virodad::ScopedExportFlagReset claim (engine);
        EXPECT_FALSE (Virodad::claimExport (engine));
        {
            ExportSession session (engine, ExportSession::Options{});
            engine.prepareToPlay (96000.0, 64);
            engine.prepareToPlay (88200.0, 32);
            EXPECT_EQ (engine.getEngineSampleRate(), 48000.0);
        }
        EXPECT_EQ (engine.getEngineSampleRate(), 88200.0);
        EXPECT_EQ (engine.getEngineBlockSize(), 32);
        EXPECT_FALSE (engine.deferredPreparePending);
    }
    EXPECT_FALSE (engine.exportInProgress.load());
    EXPECT_TRUE (Virodad::claimExport (engine));
}
} // namespace
