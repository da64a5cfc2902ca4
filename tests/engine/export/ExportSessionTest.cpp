#include "effects/processors/Reverb2EffectProcessor.h"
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

// With `pluginsPrepared` the session takes the instruments and slots as prepared (a headless render's load).
juce::AudioBuffer<float> renderSession (HostAudioProcessor& engine, int64_t start, int blocks,
                                        bool pluginsPrepared = false)
{
    ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    options.startSample = start;
    options.pluginsPrepared = pluginsPrepared;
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

// A render where nothing plays, after live playback that left a reverb ringing on a bus:
// it is silent from its first sample, whatever was rendered or prepared before.
TEST (ExportSession, ARenderAfterLivePlaybackStartsSilentWhateverCameBefore)
{
    struct Case
    {
        const char* name;
        int mode;
        bool exportBefore;   // a render (which leaves everything silent) before the live blocks
        bool preparedAfter;  // the device prepared again after them, at the same format
        int liveBlocks;
    };
    const Case cases[] = {
        {"jpverb", Reverb2State::jpverbMode, false, false, 60},
        {"dark star", Reverb2State::darkStarMode, false, false, 60},
        {"shimmer", Reverb2State::shimmerMode, false, false, 60},
        {"jpverb after an export", Reverb2State::jpverbMode, true, false, 60},
        {"shimmer after an export", Reverb2State::shimmerMode, true, false, 60},
        {"dark star, prepared again after playing", Reverb2State::darkStarMode, false, true, 60},
        {"jpverb after an export, one live block", Reverb2State::jpverbMode, true, false, 1},
    };
    constexpr int64_t nothingPlays = 20 * (int64_t)rate;
    for (const bool pluginsPrepared : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (pluginsPrepared ? ", slots taken as prepared" : ""));
            HostAudioProcessor engine;
            EngineBuilder build (engine, rate, block);
            juce::AudioBuffer<float> impulse (1, 64);
            impulse.clear();
            impulse.setSample (0, 0, 1.0f);
            build.sampleClip (0, std::move (impulse), rate, 0.0, 1.0);
            build.bus (3);
            build.route (0, {{3, 1.0f}});
            auto& slot = build.effect (3, std::make_unique<Reverb2EffectProcessor>());
            auto* state = new juce::DynamicObject();
            state->setProperty ("mode", c.mode);
            state->setProperty ("mix", 1.0);
            state->setProperty ("stateVersion", 1);
            slot.builtInProcessor->setState (juce::var (state));

            if (c.exportBefore)
            {
                EXPECT_EQ (renderSession (engine, nothingPlays, 4, pluginsPrepared).getMagnitude (0, 4 * block), 0.0f);
            }

            build.play (0);
            const auto live = VirodadTest::renderBlocks (engine, c.liveBlocks, block);
            build.stop();
            // The tail still rings when the live blocks end.
            ASSERT_GT (live.getMagnitude (0, (c.liveBlocks - 1) * block, block), 0.0f);
            if (c.preparedAfter)
                engine.prepareToPlay (rate, block);

            const auto rendered = renderSession (engine, nothingPlays, 16, pluginsPrepared);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (firstNonZero (rendered, ch), -1) << "channel " << ch;
        }
    }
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
