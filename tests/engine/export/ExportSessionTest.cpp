#include "effects/dsp/ZeroPageAllocator.h"
#include "effects/processors/Reverb2EffectProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/HostAudioProcessor.h"
#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

// A process that renders offline only, whose heap held loud audio before the render's buffers
// were taken from it, and may have played live blocks through a bus first: a render through the
// bus hears the song alone, sample for sample as in a process that backs its buffers, on any
// count of threads and whether its block is the live one or larger.
TEST (ExportSession, AnOfflineOnlyRenderThroughABusHearsOnlyTheSong)
{
    struct Case
    {
        const char* name;
        int workers;
        int exportBlock;
        int liveBlocks;
    };
    const Case cases[] = {
        {"one thread, a larger block", 0, 4096, 0},
        {"four threads, a larger block", 3, 4096, 0},
        {"eight threads, a larger block after live blocks", 7, 4096, 40},
        {"eight threads, the live block after live blocks", 7, block, 40},
        {"two threads, the live block after live blocks", 1, block, 40},
        {"one thread, the live block after live blocks", 0, block, 40},
    };
    constexpr int64_t start = 48000;  // beat 2
    constexpr int64_t impulseAt = 96000; // beat 4

    struct PagesBacked
    {
        explicit PagesBacked (bool backed) : was (pagesBackedWhenPrepared()) { setPagesBackedWhenPrepared (backed); }
        ~PagesBacked() { setPagesBackedWhenPrepared (was); }
        bool was;
    };

    const auto render = [&] (const Case& c, bool backed, bool loudHeap)
    {
        const PagesBacked pages (backed);
        HostAudioProcessor engine;
        engine.setOfflineRenderWorkerCount (c.workers);
        EngineBuilder build (engine, rate, block);
        // Loud from the start for half a second (what the live blocks play), then one impulse.
        juce::AudioBuffer<float> loud (1, 24000);
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (0, i, i % 2 == 0 ? 0.5f : -0.25f);
        build.sampleClip (0, std::move (loud), rate, 0.0, 1.0);
        juce::AudioBuffer<float> impulse (1, 64);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        build.sampleClip (1, std::move (impulse), rate, 4.0, 1.0);
        build.bus (3);
        build.route (0, {{3, 1.0f}});
        build.route (1, {{3, 0.5f}});
        if (c.liveBlocks > 0)
        {
            build.play (0);
            EXPECT_GT (VirodadTest::renderBlocks (engine, c.liveBlocks, block).getMagnitude (0, c.liveBlocks * block),
                       0.0f);
            build.stop();
        }

        // Freed blocks full of sound where the render's larger buffers will be allocated; the
        // last one stays held so that they are not handed back to the system.
        std::vector<void*> held;
        if (loudHeap)
        {
            for (int i = 0; i < 600; ++i)
            {
                const size_t bytes = 2 * 4096 * sizeof (float) + 64 * (size_t)(i % 4);
                auto* p = static_cast<float*> (std::malloc (bytes));
                for (size_t k = 0; k < bytes / sizeof (float); ++k)
                    p[k] = 0.75f;
                held.push_back (p);
            }
            for (size_t i = 0; i + 1 < held.size(); ++i)
                std::free (held[i]);
        }

        ExportSession::Options options;
        options.sampleRate = rate;
        options.blockSize = c.exportBlock;
        options.startSample = start;
        const int blocks = (int)(impulseAt - start) / c.exportBlock + 4;
        juce::AudioBuffer<float> out (2, blocks * c.exportBlock);
        {
            ExportSession session (engine, options);
            juce::AudioBuffer<float> one (2, c.exportBlock);
            juce::MidiBuffer midi;
            for (int at = 0; at < out.getNumSamples(); at += c.exportBlock)
            {
                session.renderBlock (one, midi, start + at + c.exportBlock);
                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, at, one, ch, 0, c.exportBlock);
            }
        }
        if (!held.empty())
            std::free (held.back());
        return out;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reference = render (c, true, false);
        // The reference hears the impulse, and nothing before it.
        ASSERT_EQ (firstNonZero (reference, 0), (int)(impulseAt - start));
        const auto offline = render (c, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < reference.getNumSamples(); ++i)
                ASSERT_EQ (offline.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << " sample " << i;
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

// A session resets the hosted effects the render plays, except one that crashed: it stays quarantined.
TEST (ExportSession, ResetsEveryHostedEffectButACrashedOne)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    std::vector<VirodadTest::FakePluginInstance*> plugins;
    auto addHosted = [&] (int t, bool crashed)
    {
        auto* slot = new EffectSlot();
        auto* plugin = new VirodadTest::FakePluginInstance();
        slot->hostedPlugin = plugin; // the slot frees it
        slot->crashed = crashed;
        plugins.push_back (plugin);
        const juce::ScopedLock sl (engine.getEngineLock());
        if (t < 0)
        {
            engine.masterEffectSlots.add (slot);
            engine.publishMasterEffectChain();
        }
        else
        {
            engine.getTrack (t)->effectSlots.add (slot);
            engine.getTrack (t)->publishEffectChain();
        }
    };
    addHosted (0, false);
    addHosted (0, true);
    addHosted (-1, true);
    addHosted (-1, false);

    for (auto* p : plugins)
        p->resets = 0;
    renderSession (engine, 0, 2);
    std::vector<int> resets;
    for (auto* p : plugins)
        resets.push_back (p->resets > 0 ? 1 : 0);
    EXPECT_EQ (resets, (std::vector<int>{1, 0, 0, 1}));
}

// Live play can leave drum voices ringing and MIDI effects mid-pattern: the
// session's reset stops the one and resets the other before anything renders.
TEST (ExportSession, StopsDrumVoicesAndResetsMidiEffectsBeforeTheRender)
{
    struct CountingDrums : BeatsEngine
    {
        void resetVoices() noexcept override { ++stops; }
        int stops = 0;
    };
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, block);
    auto& midiEffect = build.hostedMidiEffect (0, std::make_unique<VirodadTest::FakePluginInstance>());
    auto* drums = new CountingDrums();
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (1);
        track.kind = 2;
        track.beatsEngine = drums; // the track frees it
        engine.prepareTrackPlugins (1);
    }
    midiEffect.resets = 0;
    drums->stops = 0;

    int resetsBeforeRender = -1, stopsBeforeRender = -1;
    ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    options.onPrepared = [&] (HostAudioProcessor&)
    {
        resetsBeforeRender = midiEffect.resets;
        stopsBeforeRender = drums->stops;
    };
    {
        const ExportSession session (engine, options);
    }
    EXPECT_GT (resetsBeforeRender, 0);
    EXPECT_GT (stopsBeforeRender, 0);
}
